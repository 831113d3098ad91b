#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

/// The modules of one QR symbol: `width` by `width`, true for a dark module.
struct QrMatrix
{
    enum class Level { L, M, Q, H };

    int width = 0;
    std::vector<bool> modules;

    bool dark(int x, int y) const { return modules[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }

    /// The UTF-8 bytes of `text` as 8-bit data, the symbol version chosen by length; none when it does not fit.
    static std::optional<QrMatrix> encode(const QString &text, Level level);
};

/**
 * The camera's pairing QR code as pictures: the bare symbol at any size, and the 1024 x 1024 image that is shared,
 * with the brand mark on a badge in its centre. The badge hides about a sixteenth of the symbol, which the
 * highest error-correction level recovers.
 */
namespace PairingQrImage {

constexpr int kSharedSide = 1024;
inline const QColor kSharedModuleColor = QColor::fromRgba(0xFF10231F);
inline const QColor kBadgeColor = QColor::fromRgba(0xFFFFFBF5);

/// Paints the modules into `area` with edges on rounded positions, so neighbouring modules meet without seams.
void paintModules(QPainter &painter, const QrMatrix &matrix, const QRectF &area, const QColor &color);

/// The symbol alone, filling a transparent `side` x `side` image with no quiet zone.
QImage renderSymbol(const QrMatrix &matrix, int side, const QColor &color);

/// White square, the symbol over all of it, the white-rimmed badge and the brand mark, at 1024 x 1024.
QImage composeBrandedQrImage(const QImage &symbol);

/// The brand mark drawn from its 512-unit design into `rect`.
void paintVelmoraMark(QPainter &painter, const QRectF &rect);

/// The PNG bytes of the shared image of `data`; none with the reason in `error` when it cannot be made.
std::optional<QByteArray> buildQrPng(const QString &data, QString *error = nullptr);

} // namespace PairingQrImage
