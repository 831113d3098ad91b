#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "models/baby_tracker_entry.h"
#include "models/timestamp.h"

/**
 * The text forms of the tracker export: names of the archive's members, numbers and times as written into its
 * files, the CSV of entries and the plain-text day log. These are read by people and other programs after the
 * file has left the app, so every byte is fixed.
 */
namespace TrackerExportText {

/// The shortest decimal text that reads back as the same double, never with an exponent, with ".0" on whole
/// numbers (120.0, 3.492661249077273, 0.0001, 100000.0).
QString _numberText(double value);
/// The local ISO text of a time (2025-03-07T08:30:00.000), a UTC-stored time converted to local first.
QString _timeText(const Timestamp &time);
/// A text usable as one path segment in any file system: reserved and control characters and runs of white
/// space become "_", runs of "_" one "_", blanks trimmed, "export" when nothing is left.
QString _safeSegment(const QString &text);
/// The local date as 2025-03-07.
QString _dateStamp(const QDate &date);
QString _dayOf(const Timestamp &time);
/// The local time of day as 08-30-00.
QString _timeStamp(const Timestamp &time);

/// A CSV cell: always quoted, inner quotes doubled.
QString _csvCell(const QString &text);
/// A header row of the 15 columns, then a row per entry; rows joined by "\n", none after the last.
QString _csvForEntries(const QList<BabyTrackerEntry> &entries);
/// A block of lines per entry, each line ended by "\n", each block ended by an empty line.
QString _textForEntries(const QList<BabyTrackerEntry> &entries);
/// The member that stands in for a photo whose file was not found.
QString _missingPhotoText(const QString &path);

} // namespace TrackerExportText
