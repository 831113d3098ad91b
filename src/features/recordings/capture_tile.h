#pragma once

#include <QDateTime>
#include <QString>

#include "features/recordings/capture_item.h"

/// The texts of one row of the recordings library. Byte units and the date form are fixed, not translated.
class CaptureTile
{
public:
    /// "1023 B", "1024 KB" (no decimals), "1.0 MB", "1.0 GB" (one decimal).
    static QString _formatBytes(qint64 size);
    /// "2026-12-14 09:05": the local time as given, 24-hour clock.
    static QString _formatDate(const QDateTime &time);
    /// The kind's text, the size and the date, joined by " - ".
    static QString subtitle(const CaptureItem &item, const QString &videoText, const QString &snapshotText);
};
