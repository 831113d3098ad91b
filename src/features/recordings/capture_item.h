#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

/// One capture file as the library lists it: its path, whether it is a video (else a picture), its last-modified
/// local time and its size in bytes, read once when the folder was listed.
struct CaptureItem
{
    QString path;
    bool isVideo = false;
    QDateTime modified;
    qint64 size = 0;

    /// The last segment of the path.
    QString fileName() const;

    bool operator==(const CaptureItem &) const = default;
};

Q_DECLARE_METATYPE(CaptureItem)
