/*
 * Turns text into a QR symbol and a shareable PNG with a badge in the middle. buildQrPng runs the
 * whole chain: encode the text to a module grid, paint the grid on a transparent square, lay that
 * on white under the badge, then compress. paintModules and paintVelmoraMark draw through the
 * caller's painter and restore its state afterwards. Nothing is kept between calls.
 */
#include "widgets/pairing_qr_image.h"

#include <cmath>

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

std::optional<QrMatrix> QrMatrix::encode(const QString &text, Level level)
{
    // Indexed by the numeric value of Level, so the order here must follow that enum.
    static constexpr QRecLevel kLevels[] = { QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H };
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return std::nullopt;
    // Version 0 lets libqrencode choose the smallest symbol that fits. The explicit length passes
    // the UTF-8 bytes as they are, and a null result, for instance when the text is too long,
    // becomes an empty optional.
    QRcode *code = QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0,
        kLevels[int(level)]);
    if (!code)
        return std::nullopt;
    QrMatrix matrix;
    matrix.width = code->width;
    matrix.modules.resize(std::size_t(code->width) * std::size_t(code->width));
    // The lowest bit of each libqrencode byte says whether the module is dark; the higher bits
    // describe its role and are masked off.
    for (std::size_t i = 0; i < matrix.modules.size(); ++i)
        matrix.modules[i] = code->data[i] & 1;
    // The symbol belongs to the caller of the library, so it is freed here, after its modules have
    // been copied.
    QRcode_free(code);
    return matrix;
}

namespace PairingQrImage {

void paintModules(QPainter &painter, const QrMatrix &matrix, const QRectF &area, const QColor &color)
{
    if (matrix.width <= 0)
        return;
    // The step comes from the width alone and serves both axes, so the area is expected to be
    // square. The check above keeps an empty matrix from dividing by zero.
    const qreal step = area.width() / matrix.width;
    // Rounds the shared edges instead of the module sizes. With 21 modules over 100 px from 0, the
    // edges fall at 0, 5, 10, 14 and 19, so modules are 4 or 5 px wide but never leave a gap.
    auto edge = [&](qreal origin, int index) { return std::round(origin + index * step); };
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < matrix.width; ++y) {
        const qreal top = edge(area.top(), y);
        const qreal bottom = edge(area.top(), y + 1);
        int x = 0;
        while (x < matrix.width) {
            if (!matrix.dark(x, y)) {
                ++x;
                continue;
            }
            // One rectangle per dark run: fewer, larger shapes and no hairlines between neighbours.
            int end = x;
            while (end < matrix.width && matrix.dark(end, y))
                ++end;
            const qreal left = edge(area.left(), x);
            painter.drawRect(QRectF(left, top, edge(area.left(), end) - left, bottom - top));
            // Continues after the run, so no module is painted twice.
            x = end;
        }
    }
    painter.restore();
}

QImage renderSymbol(const QrMatrix &matrix, int side, const QColor &color)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before the light modules are left
    // unpainted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintModules(painter, matrix, QRectF(0, 0, side, side), color);
    return image;
}

QImage composeBrandedQrImage(const QImage &symbol)
{
    constexpr qreal kSide = kSharedSide;
    QImage image(kSharedSide, kSharedSide, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, kSide, kSide), symbol);

    // For a side of 1000 the badge spans 395 to 605, and the 18 px rim widens the white plate to
    // 377 to 623. That hides about 6% of the symbol's area, which error correction has to make up
    // for, so enlarging it puts scanning at risk.
    const qreal badge = kSide * 0.21;
    const qreal radius = badge * 0.24;
    const qreal rim = kSide * 0.018;
    const QRectF badgeRect(kSide / 2 - badge / 2, kSide / 2 - badge / 2, badge, badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Adding the rim to the radius keeps both corner arcs concentric, so the white border has the
    // same width all round.
    painter.drawRoundedRect(badgeRect.adjusted(-rim, -rim, rim, rim), radius + rim, radius + rim);
    painter.setBrush(kBadgeColor);
    painter.drawRoundedRect(badgeRect, radius, radius);
    paintVelmoraMark(painter, badgeRect);
    painter.end();
    return image;
}

void paintVelmoraMark(QPainter &painter, const QRectF &rect)
{
    auto argb = [](QRgb value) { return QColor::fromRgba(value); };
    auto curve = [](QPointF start, std::initializer_list<QPointF> points) {
        QPainterPath path(start);
        const QPointF *p = points.begin();
        // Points are read in threes: two control points, then an end point. An incomplete last
        // group is skipped.
        for (std::size_t i = 0; i + 2 < points.size(); i += 3)
            path.cubicTo(p[i], p[i + 1], p[i + 2]);
        path.closeSubpath();
        return path;
    };
    auto circle = [](qreal x, qreal y, qreal r) { return QRectF(x - r, y - r, 2 * r, 2 * r); };

    painter.save();
    painter.translate(rect.topLeft());
    // The coordinates below are on a 512 by 512 grid. In a rect 256 wide, a radius of 48 becomes
    // 24 px, and a rect that is not square stretches the mark.
    painter.scale(rect.width() / 512, rect.height() / 512);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The shapes are stacked in painting order, so moving one changes what it covers.
    painter.setBrush(argb(0xFFFFFBF5));
    painter.drawRoundedRect(QRectF(0, 0, 512, 512), 112, 112);
    painter.setBrush(argb(0xFF6AD8C8));
    painter.drawEllipse(QRectF(128, 135, 250, 246));
    painter.setBrush(argb(0xFFFFF8EA));
    painter.drawEllipse(QRectF(165, 154, 175, 175));
    painter.setBrush(argb(0xFF2F7D73));
    painter.drawPath(curve({ 306, 158 },
        { { 338, 160 }, { 365, 177 }, { 380, 204 }, { 405, 202 }, { 423, 221 }, { 420, 244 }, { 417, 268 },
            { 394, 283 }, { 372, 279 }, { 361, 331 }, { 317, 373 }, { 263, 379 }, { 292, 356 }, { 310, 322 },
            { 310, 285 }, { 310, 239 }, { 284, 198 }, { 243, 177 }, { 261, 164 }, { 283, 156 }, { 306, 158 } }));
    painter.setBrush(argb(0xFF15201D));
    painter.drawEllipse(circle(229, 238, 48));
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle(229, 238, 27));
    painter.setBrush(argb(0xFF6AD8C8));
    painter.drawEllipse(circle(229, 238, 13));

    // The smile: angles run clockwise in the design (y down) and counter-clockwise in degrees here.
    constexpr qreal kDegreesPerRadian = 180.0 / M_PI;
    const QRectF smile(173, 292, 152, 78);
    QPainterPath arc;
    // Starts about 9° below the right end of the ellipse and sweeps some 160° clockwise through
    // the bottom, ending just below the left end. Without arcMoveTo, arcTo would first draw a line
    // from the origin.
    arc.arcMoveTo(smile, -0.16 * kDegreesPerRadian);
    arc.arcTo(smile, -0.16 * kDegreesPerRadian, -2.8 * kDegreesPerRadian);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(argb(0xFF15201D), 19, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(arc);
    // The pen is switched off again, or the remaining shapes would get the smile's thick outline.
    painter.setPen(Qt::NoPen);

    painter.setBrush(argb(0xFFFFF8EA));
    painter.drawEllipse(circle(384, 167, 29));
    painter.setBrush(argb(0xFF6AD8C8));
    painter.drawEllipse(circle(107, 379, 29));
    painter.setBrush(argb(0xFFECA8A8));
    painter.drawPath(curve({ 171, 166 }, { { 171, 108 }, { 251, 67 }, { 277, 127 }, { 246, 111 }, { 201, 123 }, { 171, 166 } }));
    painter.restore();
}

// The error pointer may be null, and its text is written only on failure, so a caller's earlier
// text survives a success.
std::optional<QByteArray> buildQrPng(const QString &data, QString *error)
{
    auto fail = [error](const char *text) {
        if (error)
            *error = QString::fromLatin1(text);
        return std::nullopt;
    };
    // The highest correction level, which recovers roughly 30% of the codewords, leaves room for
    // the badge over the centre.
    const std::optional<QrMatrix> matrix = QrMatrix::encode(data, QrMatrix::Level::H);
    if (!matrix)
        return fail("Could not render QR code");
    // The symbol is rendered at the final side length, so composing does not rescale it and module
    // edges stay sharp.
    const QImage composed = composeBrandedQrImage(renderSymbol(*matrix, kSharedSide, kSharedModuleColor));
    QByteArray png;
    QBuffer buffer(&png);
    // The order matters: the buffer has to be open before save() writes through it into png.
    if (composed.isNull() || !buffer.open(QIODevice::WriteOnly) || !composed.save(&buffer, "PNG"))
        return fail("Could not render branded QR code");
    return png;
}

} // namespace PairingQrImage
