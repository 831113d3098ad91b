#pragma once

#include <QDate>
#include <QList>

#include "models/monitor_event_history_entry.h"

/**
 * The event history's month calendar: the month grid's cells, each day marked with whether it has a sound and a
 * motion entry (other types mark nothing) and whether it is the selected day.
 */
namespace EventCalendar {

struct Cell
{
    QDate date; ///< invalid for an empty leading cell
    bool sound = false;
    bool motion = false;
    bool selected = false;
    bool operator==(const Cell &) const = default;
};

QList<Cell> cells(const QDate &month, const QDate &selectedDay, const QList<MonitorEventHistoryEntry> &entries);

} // namespace EventCalendar
