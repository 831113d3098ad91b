#pragma once

#include <QDate>
#include <QDateTime>

/**
 * The dates an entry time may be given in, counted from one "today": 1825 days back up to tomorrow (a time
 * chosen on tomorrow's date lies in the future and is accepted), and the combining of a picked date with a
 * picked time of day.
 */
class TrackerDateRange
{
public:
    static constexpr int kDaysBack = 1825;
    static constexpr int kDaysAhead = 1;

    explicit TrackerDateRange(const QDate &today);

    QDate first() const { return _first; }
    QDate last() const { return _last; }
    bool contains(const QDate &date) const;
    /// Whether the month (1-12) of `year` holds any selectable day: the months a calendar may page to.
    bool containsMonth(int year, int month) const;

    /// The local time of `date` at `hour`:`minute`, seconds and fractions zero.
    static QDateTime combine(const QDate &date, int hour, int minute);

private:
    QDate _first;
    QDate _last;
};
