/*
 * Turns entry times into local dates and joins them with a month's grid, so marking a day is a set
 * lookup; both helpers go through localDate(), which keeps them agreed on where a day ends.
 */
#include "features/tracker/tracker_calendar.h"

#include "widgets/month_grid.h"

namespace TrackerCalendar {

namespace {

QDate localDate(const Timestamp &time)
{
    return time.toDateTime().toLocalTime().date();
}

} // namespace

QSet<QDate> entryDays(const QList<BabyTrackerEntry> &entries)
{
    QSet<QDate> days;
    for (const BabyTrackerEntry &entry : entries)
        days.insert(localDate(entry.createdAt()));
    return days;
}

bool _sameDay(const Timestamp &time, const QDate &day)
{
    return localDate(time) == day;
}

QList<Cell> cells(const QDate &month, const QDate &selectedDay, const QSet<QDate> &markedDays)
{
    QList<Cell> list;
    // An invalid date equals another invalid date, so without the validity checks a blank cell
    // would show as selected when no day is selected.
    for (const QDate &date : MonthGrid::cells(month))
        list.append(Cell { date, date.isValid() && markedDays.contains(date), date.isValid() && date == selectedDay });
    return list;
}

} // namespace TrackerCalendar
