/*
 * Turns a day, a period and a width into counted buckets and bar heights. timelineRange picks the
 * stretch of time and bucketMinutesFor the bucket length; buckets needs both, and scaleOf then
 * takes the largest count, which barHeight measures the bars against. Nothing is kept between
 * calls, so the caller passes each result on.
 */
#include "features/monitor_history/event_timeline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace EventTimeline {

namespace {

constexpr qint64 kMicrosecondsPerMinute = 60'000'000;

Timestamp localMidnightOf(const QDate &day)
{
    return Timestamp::fromDateTime(day.startOfDay()).toLocal();
}

} // namespace

Range dayOf(const QDate &day)
{
    // The next midnight, not start + 24 h: on a clock-change day those are an hour apart, and the chart would
    // then disagree with the day's list of events.
    return { localMidnightOf(day), localMidnightOf(day.addDays(1)) };
}

Range timelineRange(const QDate &day, const Timestamp &now, int periodHours)
{
    const Range whole = dayOf(day);
    Timestamp end = now.toDateTime().toLocalTime().date() == day ? now.toLocal() : whole.end;
    Timestamp start = end.addMicroseconds(-qint64(periodHours) * 3600 * 1'000'000);
    // Early in the day the period reaches into yesterday: at 02:00 with 6 hours it would start at
    // 20:00, so it is cut to midnight and the range is 2 hours.
    if (start < whole.start)
        start = whole.start;
    if (end > whole.end)
        end = whole.end;
    if (end < start)
        end = start;
    return { start, end };
}

int bucketMinutesFor(double width, int periodHours)
{
    const double divisor = width >= 390 ? 38 : 42;
    const int target = std::clamp(int(std::floor(width / divisor)), 5, 14);
    // Rounds the division up: at width 390 and 6 hours, target is 390 / 38 = 10, needed is 36 and
    // the step becomes 60.
    const int needed = (periodHours * 60 + target - 1) / target;
    static constexpr std::array kSteps { 5, 10, 15, 30, 60, 120, 180 };
    for (int step : kSteps) {
        if (step >= needed)
            return step;
    }
    // Reached when more than 180 minutes are needed: 24 hours over 5 buckets needs 288, and 240
    // then gives 6 buckets.
    return 240;
}

QList<Bucket> buckets(const Range &range, int minutes, const QList<MonitorEventHistoryEntry> &entries)
{
    minutes = std::max(minutes, 1);
    const qint64 start = range.start.microsecondsSinceEpoch();
    const qint64 end = range.end.microsecondsSinceEpoch();
    // Rounded up to the microsecond, not to whole minutes: seconds into a bucket (today's range ends now) are a
    // bucket of their own, where that bucket's alerts are counted.
    const qint64 bucketMicroseconds = qint64(minutes) * kMicrosecondsPerMinute;
    // A range of 2 h 30 s in 60-minute buckets gives 3. An empty range still gives one bucket, so
    // the list is never empty.
    const qint64 count = end > start ? (end - start + bucketMicroseconds - 1) / bucketMicroseconds : 1;

    QList<Bucket> list;
    list.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        list.append(Bucket { range.start.addMicroseconds(i * minutes * kMicrosecondsPerMinute), minutes, 0, 0 });

    for (const MonitorEventHistoryEntry &entry : entries) {
        const qint64 at = entry.createdAt().microsecondsSinceEpoch();
        if (at < start || at >= end)
            continue;
        const qint64 index = (at - start) / kMicrosecondsPerMinute / minutes;
        if (index >= count)
            continue;
        if (entry.isSound())
            ++list[index].sound;
        else if (entry.isMotion())
            ++list[index].motion;
    }
    return list;
}

double bucketWidthFor(qsizetype count, double width)
{
    if (count < 1)
        return 36;
    // 12 buckets at width 390 would be 32.5 each; raised to 34 they need 408, more than the
    // chart's width.
    return std::clamp(width / double(count), 34.0, 48.0);
}

QString bucketLabel(int minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("%1h").arg(minutes / 60);
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

int scaleOf(const QList<Bucket> &buckets)
{
    int scale = 1;
    for (const Bucket &bucket : buckets)
        scale = std::max({ scale, bucket.sound, bucket.motion });
    return scale;
}

double barHeight(int count, int scale)
{
    if (count <= 0)
        return kStubHeight;
    // A count of 1 against 50 gives 2.24 and is raised to 5, so a real count stays taller than the
    // 3 px stub.
    return std::clamp(count * kMaxBarHeight / std::max(scale, 1), 5.0, kMaxBarHeight);
}

bool isEmpty(const QList<Bucket> &buckets)
{
    return std::none_of(
        buckets.cbegin(), buckets.cend(), [](const Bucket &bucket) { return bucket.sound > 0 || bucket.motion > 0; });
}

} // namespace EventTimeline
