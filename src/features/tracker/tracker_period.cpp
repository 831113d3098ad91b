/*
 * Turns a period name and one moment into chart slots, oldest first, and into a cutoff for the
 * totals. The constructor fixes the local time and the cutoff once, so the slots and the entry
 * test of one object share the same "now". Each slot ends where the next one starts, leaving no
 * gap and no overlap. A name other than "week", "month" or "year" is handled like "24h" in every
 * choice made here.
 */
#include "features/tracker/tracker_period.h"

#include <QTime>

namespace {

constexpr qint64 kHourS = 3600;
constexpr qint64 kDayS = 86'400;
constexpr qint64 kWeekS = 604'800;

QDateTime midnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

// The local midnight of day `day` of the month `months` after (negative: before) year/month, a day past the
// month's end rolling into the next month: 31 March one month back is 3 March (2 March in a leap year), and
// 29 February one year back is 1 March. QDate::addMonths and addYears clamp to the month's last day instead.
QDateTime rolledMidnight(const QDate &from, int monthsBack)
{
    int month = from.month() - monthsBack;
    int year = from.year();
    // January one month back gives month 0, which becomes December of the year before; March
    // twelve months back gives -9, which becomes March of the year before.
    while (month < 1) {
        month += 12;
        --year;
    }
    // Counting days from the 1st keeps the date valid: 31 March one month back is 1 February plus
    // 30 days, where QDate(year, 2, 31) would be invalid.
    return midnight(QDate(year, month, 1).addDays(from.day() - 1));
}

} // namespace

const QStringList &TrackerPeriod::periods()
{
    static const QStringList list { QStringLiteral("24h"), QStringLiteral("week"), QStringLiteral("month"),
        QStringLiteral("year") };
    return list;
}

// The cutoff is computed from _period and _now, so those two members must stay declared before
// _cutoffUs. It is kept in microseconds to compare directly with entry times.
TrackerPeriod::TrackerPeriod(QString period, QDateTime now)
    : _period(std::move(period))
    , _now(now.toLocalTime())
    , _cutoffUs(cutoff().toMSecsSinceEpoch() * 1000)
{
}

QList<TrackerTimeBucket> TrackerPeriod::_timeBuckets() const
{
    if (_period == QLatin1String("week"))
        return daySlots(7);
    if (_period == QLatin1String("month"))
        return daySlots(30);
    if (_period == QLatin1String("year"))
        return monthSlots();
    return hourSlots();
}

QList<TrackerTimeBucket> TrackerPeriod::_growthTimeBuckets() const
{
    return _period == QLatin1String("year") ? monthSlots() : weekSlots();
}

QList<TrackerTimeBucket> TrackerPeriod::hourSlots() const
{
    // At 14:35 the last slot is 14:00 to 15:00 and the first starts at 15:00 the day before, so
    // the running hour is included.
    const QDateTime hour(_now.date(), QTime(_now.time().hour(), 0), Qt::LocalTime);
    const QDateTime first = hour.addSecs(-23 * kHourS);
    QList<TrackerTimeBucket> slots;
    for (int i = 0; i < 24; ++i) {
        const QDateTime start = first.addSecs(i * kHourS);
        slots.append({ twoDigits(start.time().hour()) + QStringLiteral(":00"), start, start.addSecs(kHourS) });
    }
    return slots;
}

QList<TrackerTimeBucket> TrackerPeriod::daySlots(int count) const
{
    // Today is the last slot: a week seen on 10 March runs from 4 March to 10 March.
    const QDate first = _now.date().addDays(1 - count);
    QList<TrackerTimeBucket> slots;
    for (int i = 0; i < count; ++i) {
        const QDate day = first.addDays(i);
        slots.append({ QStringLiteral("%1-%2").arg(day.day()).arg(day.month()), midnight(day),
            midnight(day.addDays(1)) });
    }
    return slots;
}

QList<TrackerTimeBucket> TrackerPeriod::monthSlots() const
{
    // Starting from the 1st means addMonths never has to clamp a day. In March 2025 the slots run
    // from "4-24" to "3-25".
    const QDate first = QDate(_now.date().year(), _now.date().month(), 1).addMonths(-11);
    QList<TrackerTimeBucket> slots;
    for (int i = 0; i < 12; ++i) {
        const QDate month = first.addMonths(i);
        slots.append({ QStringLiteral("%1-%2").arg(month.month()).arg(QString::number(month.year()).mid(2)),
            midnight(month), midnight(month.addMonths(1)) });
    }
    return slots;
}

QList<TrackerTimeBucket> TrackerPeriod::weekSlots() const
{
    // dayOfWeek() is 1 for Monday and 7 for Sunday, so this goes back 0 to 6 days. The 77 days
    // below are the eleven weeks before the current one.
    const QDate monday = _now.date().addDays(1 - _now.date().dayOfWeek());
    const QDate first = monday.addDays(-77);
    QList<TrackerTimeBucket> slots;
    for (int i = 0; i < 12; ++i) {
        const QDate start = first.addDays(7 * i);
        slots.append({ twoDigits(start.day()) + QLatin1Char('-') + twoDigits(start.month()), midnight(start),
            midnight(start.addDays(7)) });
    }
    return slots;
}

QDateTime TrackerPeriod::cutoff() const
{
    // Exactly 7 times 24 hours back, to the time of day, whereas the daily slots begin at a
    // midnight; the window and the first slot therefore start at different instants.
    if (_period == QLatin1String("week"))
        return _now.addSecs(-kWeekS);
    if (_period == QLatin1String("month"))
        return rolledMidnight(_now.date(), 1);
    if (_period == QLatin1String("year"))
        return rolledMidnight(_now.date(), 12);
    return _now.addSecs(-kDayS);
}

bool TrackerPeriod::_withinSelectedPeriod(const BabyTrackerEntry &entry) const
{
    return entry.createdAt().microsecondsSinceEpoch() > _cutoffUs;
}

QString TrackerPeriod::_periodLabel(const AppLocalizations &texts, const QString &period)
{
    if (period == QLatin1String("week"))
        return texts.t(QStringLiteral("lastWeek"));
    if (period == QLatin1String("month"))
        return texts.t(QStringLiteral("lastMonth"));
    if (period == QLatin1String("year"))
        return texts.t(QStringLiteral("lastYear"));
    return texts.t(QStringLiteral("last24Hours"));
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
