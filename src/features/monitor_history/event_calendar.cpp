/*
 * Marks a month's grid in two passes: the first makes one cell per grid date, the second sets the
 * sound and motion marks from the entries of that month.
 */
#include "features/monitor_history/event_calendar.h"

#include "features/monitor_history/event_day_list.h"
#include "widgets/month_grid.h"

namespace EventCalendar {

QList<Cell> cells(const QDate &month, const QDate &selectedDay, const QList<MonitorEventHistoryEntry> &entries)
{
    const QList<QDate> grid = MonthGrid::cells(month);
    const int blanks = MonthGrid::leadingBlanks(month);
    const QDate first = MonthGrid::monthOf(month);
    QList<Cell> list;
    list.reserve(grid.size());
    for (const QDate &date : grid)
        list.append(Cell { date, false, false, date.isValid() && date == selectedDay });

    for (const MonitorEventHistoryEntry &entry : entries) {
        const QDate day = EventDayList::localDayOf(entry);
        if (day.year() != first.year() || day.month() != first.month())
            continue;
        // Day 1 sits right after the blanks: with 2 blanks, day 5 is at index 2 + 5 - 1 = 6. The
        // month check above keeps other months' days out of these cells.
        Cell &cell = list[blanks + day.day() - 1];
        cell.sound = cell.sound || entry.isSound();
        cell.motion = cell.motion || entry.isMotion();
    }
    return list;
}

} // namespace EventCalendar
