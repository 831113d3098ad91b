#pragma once

#include <QDate>
#include <QList>

/**
 * The cells of a Monday-first month calendar without a row of weekday names: one empty cell for each weekday
 * before the 1st (none when the month starts on a Monday, six on a Sunday), then one cell per day of the month.
 * Shared by every screen that shows a month grid.
 */
namespace MonthGrid {

/// The first day of `date`'s month.
QDate monthOf(const QDate &date);
/// Empty cells before the 1st: its weekday − 1, Monday = 1 ... Sunday = 7.
int leadingBlanks(const QDate &month);
/// An invalid QDate for each empty cell, then every day of `month` in order.
QList<QDate> cells(const QDate &month);
/// The first day of the month before / after (January goes to December of the year before).
QDate previousMonth(const QDate &month);
QDate nextMonth(const QDate &month);

} // namespace MonthGrid
