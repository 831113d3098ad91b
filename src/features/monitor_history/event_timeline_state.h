#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "features/monitor_history/event_timeline.h"

/**
 * The timeline chart of the event history as its view shows it. The screen state hands it the entries, the day,
 * the period and the current time; the view reports the width it has. Each bucket row carries `startLabel`
 * (hour and minute, read upward under the bars), `tooltip` (three lines), `soundHeight`/`motionHeight` in pixels
 * and `soundStub`/`motionStub` (a count of 0, drawn faint).
 *
 * Every rebuild asks the view to jump to the row's end (scrollToEndRequested), so the newest buckets stay in view.
 */
class EventTimelineState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by MonitorEventHistoryState")
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed)
    Q_PROPERTY(QVariantList buckets READ bucketRows NOTIFY changed)
    Q_PROPERTY(double bucketWidth READ bucketWidth NOTIFY changed)
    Q_PROPERTY(double rowWidth READ rowWidth NOTIFY changed)
    Q_PROPERTY(QString bucketLabel READ bucketLabel NOTIFY changed)
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY changed)
    Q_PROPERTY(double maxBarHeight READ maxBarHeight CONSTANT)
    Q_PROPERTY(double stubOpacity READ stubOpacity CONSTANT)

public:
    explicit EventTimelineState(QObject *parent = nullptr);

    /// New inputs from the screen; always rebuilds (the screen rebuilds on every change of the app state).
    void update(const QList<MonitorEventHistoryEntry> &entries, const QDate &day, const Timestamp &now, int periodHours);
    double availableWidth() const { return _width; }
    /// The chart's inner width in logical pixels; a new width rebuilds the buckets.
    void setAvailableWidth(double width);
    /// Tooltip and start-label times on a 24-hour clock or with AM/PM (the system's choice unless a test sets it).
    void setUse24HourClock(bool use24HourClock);

    const EventTimeline::Range &range() const { return _range; }
    int bucketMinutes() const { return _minutes; }
    const QList<EventTimeline::Bucket> &buckets() const { return _buckets; }
    QVariantList bucketRows() const { return _rows; }
    double bucketWidth() const { return EventTimeline::bucketWidthFor(_buckets.size(), _width); }
    double rowWidth() const { return bucketWidth() * double(_buckets.size()); }
    QString bucketLabel() const { return EventTimeline::bucketLabel(_minutes); }
    QString dayText() const { return _dayText; }
    bool isEmpty() const { return EventTimeline::isEmpty(_buckets); }
    static double maxBarHeight() { return EventTimeline::kMaxBarHeight; }
    static double stubOpacity() { return EventTimeline::kStubOpacity; }

Q_SIGNALS:
    void changed();
    void scrollToEndRequested();

private:
    void rebuild();
    QVariantMap rowOf(const EventTimeline::Bucket &bucket, int scale) const;

    QList<MonitorEventHistoryEntry> _entries;
    QDate _day;
    Timestamp _now;
    int _periodHours = 6;
    double _width = 0;
    bool _use24HourClock;
    EventTimeline::Range _range;
    int _minutes = 5;
    QList<EventTimeline::Bucket> _buckets;
    QVariantList _rows;
    QString _dayText;
};
