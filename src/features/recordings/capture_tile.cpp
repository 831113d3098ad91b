/*
 * Builds the text of a library row from a capture's kind, size and modification time: subtitle
 * joins the words it is handed with the results of the two formatters, and no state is kept.
 */
#include "features/recordings/capture_tile.h"

namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1048576;
constexpr qint64 kGiB = 1073741824;

} // namespace

QString CaptureTile::_formatBytes(qint64 size)
{
    if (size >= kGiB)
        return QString::number(double(size) / kGiB, 'f', 1) + QStringLiteral(" GB");
    if (size >= kMiB)
        return QString::number(double(size) / kMiB, 'f', 1) + QStringLiteral(" MB");
    if (size < kKiB)
        return QString::number(size) + QStringLiteral(" B");
    // The unit is chosen before rounding, so 1048575 bytes, one short of a megabyte here, reads
    // "1024 KB".
    return QString::number(double(size) / kKiB, 'f', 0) + QStringLiteral(" KB");
}

QString CaptureTile::_formatDate(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString CaptureTile::subtitle(const CaptureItem &item, const QString &videoText, const QString &snapshotText)
{
    return (item.isVideo ? videoText : snapshotText) + QStringLiteral(" - ") + _formatBytes(item.size)
        + QStringLiteral(" - ") + _formatDate(item.modified);
}
