#pragma once

#include <QDateTime>
#include <QString>

/// The clock text of the time overlay and the status: "07:05:09" on a 24-hour clock, "7:05:09 AM" otherwise;
/// the time is shown in local time.
QString formatStreamTime(const QDateTime &time, bool use24HourClock);

/// Hour and minute in local time: "07:05" on a 24-hour clock, "7:05 AM" otherwise.
QString formatClockMinutes(const QDateTime &time, bool use24HourClock);

/// Whether the system's locale writes times on a 24-hour clock (its short time format has no AM/PM marker).
bool systemUses24HourClock();
