#pragma once

#include <QDate>
#include <QList>
#include <QSet>

#include "models/baby_tracker_entry.h"

/**
 * The tracker history's month calendar: the month grid's cells, each day marked when the child has an entry on
 * that local date, and the selected day.
 */
namespace TrackerCalendar {

struct Cell
{
    QDate date; ///< invalid for an empty leading cell
    bool marked = false;
    bool selected = false;
    bool operator==(const Cell &) const = default;
};

/// The local dates of the entries' times.
QSet<QDate> entryDays(const QList<BabyTrackerEntry> &entries);
/// Whether two times fall on the same local calendar day.
bool _sameDay(const Timestamp &time, const QDate &day);

QList<Cell> cells(const QDate &month, const QDate &selectedDay, const QSet<QDate> &markedDays);

} // namespace TrackerCalendar
