#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "models/baby_tracker_entry.h"
#include "platform/zip_archive.h"

/**
 * The tracker export's archive of one child: under one root folder a summary, all entries as CSV and JSON, then
 * per local day (ascending) that day's JSON and text log and the photos its entries point to, read as they are
 * now. Pure apart from reading the photos; runs on a worker thread.
 */
namespace TrackerExportArchive {

/// The archive's root folder and the file's stem: "Velmora_<child>_<date>", made safe as one path segment.
QString _root(const QString &childName, const QDate &exportDate);

/// The whole archive, entries sorted by time (oldest first, equal times in the given order). A photo whose file
/// is missing gets a note member in its place; a photo that exists but cannot be read throws std::runtime_error.
ZipArchive build(const QString &childName, QList<BabyTrackerEntry> entries, const QDateTime &exportedAt);

} // namespace TrackerExportArchive
