#pragma once

#include <functional>

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "features/monitor_history/event_timeline_state.h"
#include "features/monitor_history/event_totals.h"

/**
 * The event history screen of one stream and role: the period (3, 6, 12 or 24 hours, initially 6), the month the
 * calendar shows and the selected day (initially this month and today), with what the screen shows of them: the
 * totals of every day, the selected day's tiles (`sound`, `subtitle`), the calendar's cells (`day`, 0 for an
 * empty leading cell, `sound`, `motion`, `selected`) and the timeline. It only reads the app state, and rebuilds
 * on every change of it, so an alert recorded while the screen is open shows at once.
 *
 * Declared inline: `MonitorEventHistoryState { appState: ...; streamId: ...; role: ... }`; nothing is kept when
 * the screen closes.
 */
class MonitorEventHistoryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY inputsChanged)
    Q_PROPERTY(QString streamId READ streamId WRITE setStreamId NOTIFY inputsChanged)
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY inputsChanged)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY changed)
    Q_PROPERTY(int soundTotal READ soundTotal NOTIFY changed)
    Q_PROPERTY(int motionTotal READ motionTotal NOTIFY changed)
    Q_PROPERTY(QString selectedDayText READ selectedDayText NOTIFY changed)
    Q_PROPERTY(QString visibleMonthText READ visibleMonthText NOTIFY changed)
    Q_PROPERTY(QVariantList dayTiles READ dayTiles NOTIFY changed)
    Q_PROPERTY(QVariantList calendarCells READ calendarCells NOTIFY changed)
    Q_PROPERTY(EventTimelineState *timeline READ timeline CONSTANT)

public:
    using Clock = std::function<Timestamp()>;
    static constexpr int kInitialPeriodHours = 6;

    explicit MonitorEventHistoryState(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    const QString &streamId() const { return _streamId; }
    void setStreamId(const QString &streamId);
    const QString &role() const { return _role; }
    void setRole(const QString &role);

    /// The local clock (the wall clock unless a test sets its own). Setting it starts the screen over from its
    /// opening values on that clock's today.
    void setClock(Clock now);

    int period() const { return _period; }
    /// One of 3, 6, 12, 24; any other value is ignored. The selected day stays.
    void setPeriod(int hours);
    const QDate &selectedDay() const { return _selectedDay; }
    const QDate &visibleMonth() const { return _visibleMonth; }

    int soundTotal() const { return _totals.sound; }
    int motionTotal() const { return _totals.motion; }
    QString selectedDayText() const;
    QString visibleMonthText() const;
    QVariantList dayTiles() const { return _dayTiles; }
    QVariantList calendarCells() const { return _calendarCells; }
    EventTimelineState *timeline() { return &_timeline; }

    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    /// Selects day `day` of the visible month (any day, future ones too) and shows its month.
    Q_INVOKABLE void selectDay(int day);

    /// Re-reads the entries and rebuilds every part of the screen.
    void rebuild();

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    void rebuildCalendar();

    AppState *_appState = nullptr;
    QMetaObject::Connection _subscription;
    QString _streamId;
    QString _role;
    Clock _now;
    int _period = kInitialPeriodHours;
    QDate _visibleMonth;
    QDate _selectedDay;
    QList<MonitorEventHistoryEntry> _entries;
    EventTotals _totals;
    QVariantList _dayTiles;
    QVariantList _calendarCells;
    EventTimelineState _timeline;
};
