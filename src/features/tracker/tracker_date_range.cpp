/*
 * Holds an inclusive span of days fixed at construction, so it does not move on when the day
 * changes.
 */
#include "features/tracker/tracker_date_range.h"

#include <QTime>

TrackerDateRange::TrackerDateRange(const QDate &today)
    : _first(today.addDays(-kDaysBack))
    , _last(today.addDays(kDaysAhead))
{
}

bool TrackerDateRange::contains(const QDate &date) const
{
    return date.isValid() && date >= _first && date <= _last;
}

bool TrackerDateRange::containsMonth(int year, int month) const
{
    const QDate start(year, month, 1);
    if (!start.isValid())
        return false;
    // An overlap test: a range starting on 31 March still admits March, because 1 April is after
    // its first day.
    return start <= _last && start.addMonths(1) > _first;
}

QDateTime TrackerDateRange::combine(const QDate &date, int hour, int minute)
{
    return QDateTime(date, QTime(hour, minute), Qt::LocalTime);
}
