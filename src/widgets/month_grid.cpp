/*
 * Calendar arithmetic that first reduces a date to the 1st of its month, so any day may be passed
 * in.
 */
#include "widgets/month_grid.h"

namespace MonthGrid {

QDate monthOf(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

int leadingBlanks(const QDate &month)
{
    return monthOf(month).dayOfWeek() - 1;
}

QList<QDate> cells(const QDate &month)
{
    const QDate first = monthOf(month);
    // The sized constructor fills the list with null dates, which are the blanks: a 30-day month
    // starting on Wednesday gives 2 + 30 cells.
    QList<QDate> list(leadingBlanks(first));
    list.reserve(list.size() + first.daysInMonth());
    for (int day = 1; day <= first.daysInMonth(); ++day)
        list.append(QDate(first.year(), first.month(), day));
    return list;
}

QDate previousMonth(const QDate &month)
{
    return monthOf(month).addMonths(-1);
}

QDate nextMonth(const QDate &month)
{
    return monthOf(month).addMonths(1);
}

} // namespace MonthGrid
