#pragma once

#include <functional>

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include "models/baby_tracker_entry.h"

/// How an export ended: the file written, or the first error met (a folder, a photo read or the write).
struct TrackerExportResult
{
    QString filePath;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

/**
 * Writes the tracker export of one child: the archive of TrackerExportArchive, built and deflated on a worker
 * thread (megabytes of photos would freeze the window), then written in one piece to
 * "<root>_tracker_export.zip" in this user's private export folder, replacing an earlier export of the day.
 * Holds no state besides its clock and folder; the work goes on to the written file even when the caller is gone.
 */
class BabyTrackerExportService
{
public:
    using Clock = std::function<QDateTime()>;

    /// This user's VelmoraTrackerExports folder (in the cache folder; the per-user temporary folder on Windows).
    static QString _exportDirectory();

    void setClock(Clock now) { _now = std::move(now); }
    void setExportDirectory(const QString &folder) { _folder = folder; }
    const QString &exportDirectory() const { return _folder; }

    QFuture<TrackerExportResult> exportZip(const QString &childName, const QList<BabyTrackerEntry> &entries) const;

    /// The whole export on the calling thread (what exportZip runs on its worker).
    static TrackerExportResult run(const QString &childName, const QList<BabyTrackerEntry> &entries,
                                   const QDateTime &now, const QString &folder);

private:
    Clock _now = [] { return QDateTime::currentDateTime(); };
    QString _folder = _exportDirectory();
};
