#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "models/monitor_event_history_entry.h"
#include "models/timestamp.h"

/**
 * The arithmetic of the event history's timeline chart: which stretch of the selected day it shows, how long a
 * bucket is for the width it has, and how many sound and motion alerts fall in each bucket. Plain functions of
 * their inputs (the current time included). Times are instants with microseconds, as the entries keep them; calendar
 * days are local.
 */
namespace EventTimeline {

/// Start up to end, end not before start.
struct Range
{
    Timestamp start;
    Timestamp end;
    bool operator==(const Range &) const = default;
};

/// Covers start up to start + minutes (exact durations, whatever the clock change on the day).
struct Bucket
{
    Timestamp start;
    int minutes = 0;
    int sound = 0;
    int motion = 0;
    Timestamp end() const { return start.addMicroseconds(qint64(minutes) * 60'000'000); }
};

/// Local midnight of `day` and the next local midnight: a day of 23 or 25 hours where the clock changes.
Range dayOf(const QDate &day);

/// The last `periodHours` of `day`, ending now when the day is today (by `now`'s local date), else at the day's
/// end; never reaching outside the day.
Range timelineRange(const QDate &day, const Timestamp &now, int periodHours);

/// The bucket length in minutes for a chart `width` logical pixels wide: about 5 to 14 buckets over the whole
/// period (not the possibly shorter range), rounded up to 5, 10, 15, 30, 60, 120, 180 or 240 minutes.
int bucketMinutesFor(double width, int periodHours);

/// The range cut into buckets of `minutes` (one bucket when it is shorter than a minute; the last may reach past
/// its end), counting the entries at or after its start and before its end. Types other than "sound" and
/// "motion" are not counted.
QList<Bucket> buckets(const Range &range, int minutes, const QList<MonitorEventHistoryEntry> &entries);

/// One bucket column's width: the chart's width shared out, 34..48 pixels (36 with no bucket).
double bucketWidthFor(qsizetype count, double width);

/// "30m", "2h", "1h 30m".
QString bucketLabel(int minutes);

/// The largest sound or motion count of any bucket, at least 1.
int scaleOf(const QList<Bucket> &buckets);

/// The tallest bar, in logical pixels.
constexpr double kMaxBarHeight = 112;
/// A count of 0 draws a faint stub of this height instead of a bar.
constexpr double kStubHeight = 3;
constexpr double kStubOpacity = 0.16;

/// A bar of `count` against `scale`: count × 112 / scale, 5..112; a count of 0 is the 3 px stub.
double barHeight(int count, int scale);

/// True when no bucket counts anything: the chart then shows its empty text.
bool isEmpty(const QList<Bucket> &buckets);

} // namespace EventTimeline
