/*
 * Keeps the last inputs of the chart and derives what it shows from them in rebuild(). Entries,
 * day, time and period come through update(), the width and the clock style through their own
 * setters, and a changed input ends in the same full rebuild.
 */
#include "features/monitor_history/event_timeline_state.h"

#include "platform/skeleton_date_format.h"
#include "widgets/stream_time_format.h"

EventTimelineState::EventTimelineState(QObject *parent)
    : QObject(parent)
    , _use24HourClock(systemUses24HourClock())
{
}

void EventTimelineState::update(
    const QList<MonitorEventHistoryEntry> &entries, const QDate &day, const Timestamp &now, int periodHours)
{
    _entries = entries;
    _day = day;
    _now = now;
    _periodHours = periodHours;
    _dayText = formatDateSkeleton(day.startOfDay(), QStringLiteral("MMMd"));
    rebuild();
}

void EventTimelineState::setAvailableWidth(double width)
{
    // A rebuild emits changed(), which is also this property's notify signal, so an unchanged
    // width stops here instead of rebuilding and scrolling again.
    if (width == _width)
        return;
    _width = width;
    rebuild();
}

void EventTimelineState::setUse24HourClock(bool use24HourClock)
{
    _use24HourClock = use24HourClock;
    rebuild();
}

// Each step feeds the next: range and bucket length give the buckets, all the buckets give one
// shared scale, and only then can a row's bar heights be worked out.
void EventTimelineState::rebuild()
{
    _range = EventTimeline::timelineRange(_day, _now, _periodHours);
    _minutes = EventTimeline::bucketMinutesFor(_width, _periodHours);
    _buckets = EventTimeline::buckets(_range, _minutes, _entries);
    const int scale = EventTimeline::scaleOf(_buckets);
    _rows.clear();
    _rows.reserve(_buckets.size());
    for (const EventTimeline::Bucket &bucket : std::as_const(_buckets))
        _rows.append(rowOf(bucket, scale));
    Q_EMIT changed();
    // Comes after changed(), so a directly connected view has been told of the new rows before it
    // is asked to scroll to their end.
    Q_EMIT scrollToEndRequested();
}

QVariantMap EventTimelineState::rowOf(const EventTimeline::Bucket &bucket, int scale) const
{
    const QString start = formatClockMinutes(bucket.start.toDateTime(), _use24HourClock);
    // "Sound: " and "Motion: " are fixed words of the tooltip, not looked-up texts.
    const QString tooltip = QStringLiteral("%1 - %2\nSound: %3\nMotion: %4")
                                .arg(start, formatClockMinutes(bucket.end().toDateTime(), _use24HourClock))
                                .arg(bucket.sound)
                                .arg(bucket.motion);
    return {
        { QStringLiteral("startLabel"), start },
        { QStringLiteral("tooltip"), tooltip },
        { QStringLiteral("soundHeight"), EventTimeline::barHeight(bucket.sound, scale) },
        { QStringLiteral("motionHeight"), EventTimeline::barHeight(bucket.motion, scale) },
        { QStringLiteral("soundStub"), bucket.sound == 0 },
        { QStringLiteral("motionStub"), bucket.motion == 0 },
    };
}
