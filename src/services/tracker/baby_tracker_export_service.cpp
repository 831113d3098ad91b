/*
 * Runs the export in stages, each of which can end it with an error text: build and encode the
 * archive in memory, prepare the folder, write the file. The folder is therefore not touched when
 * a photo cannot be read.
 */
#include "services/tracker/baby_tracker_export_service.h"

#include <stdexcept>

#include <QDir>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/private_folder.h"
#include "services/tracker/tracker_export_archive.h"

namespace {

// Returns an empty text on success. QSaveFile writes to a temporary file and puts it in place at
// commit, so a failed or short write leaves an earlier export as it was.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

} // namespace

QString BabyTrackerExportService::_exportDirectory()
{
    return PrivateFolder::locationFor(QStringLiteral("VelmoraTrackerExports"));
}

QFuture<TrackerExportResult> BabyTrackerExportService::exportZip(const QString &childName,
                                                                 const QList<BabyTrackerEntry> &entries) const
{
    // The clock is read on the calling thread and the arguments are copied for the worker, which
    // then needs nothing from this object.
    return QtConcurrent::run(&BabyTrackerExportService::run, childName, entries, _now(), _folder);
}

TrackerExportResult BabyTrackerExportService::run(const QString &childName, const QList<BabyTrackerEntry> &entries,
                                                  const QDateTime &now, const QString &folder)
{
    QByteArray bytes;
    try {
        bytes = TrackerExportArchive::build(childName, entries, now).encode(now);
    } catch (const std::exception &error) {
        return { {}, QString::fromUtf8(error.what()) };
    }
    if (const QString error = PrivateFolder::ensure(folder); !error.isEmpty())
        return { {}, error };
    // Uses the same local date as the root folder inside the archive, so both names match.
    const QString path = QDir(folder).filePath(TrackerExportArchive::_root(childName, now.toLocalTime().date())
                                               + QStringLiteral("_tracker_export.zip"));
    if (const QString error = writeFile(path, bytes); !error.isEmpty())
        return { {}, error };
    return { path, {} };
}
