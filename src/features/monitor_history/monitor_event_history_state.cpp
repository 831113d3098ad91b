/*
 * Gathers the entries of one stream and role from the app state and derives the screen's parts
 * from them. A change of input, period, day or clock goes through rebuild(), which reads the
 * entries again, while moving between months redraws only the calendar from the entries already
 * read. The selected day and the visible month are separate, so browsing months leaves the tiles
 * and the timeline alone.
 */
#include "features/monitor_history/monitor_event_history_state.h"

#include "features/monitor_history/event_calendar.h"
#include "features/monitor_history/event_day_list.h"
#include "platform/skeleton_date_format.h"
#include "widgets/month_grid.h"

MonitorEventHistoryState::MonitorEventHistoryState(QObject *parent)
    : QObject(parent)
{
    // Also does the first build, with no app state yet, so the entries are empty but the day, the
    // month and the timeline are set.
    setClock([] { return Timestamp::now(); });
}

void MonitorEventHistoryState::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    // The old app state must not keep triggering rebuilds here once another one is set.
    QObject::disconnect(_subscription);
    _appState = state;
    if (_appState)
        _subscription = connect(_appState, &AppState::changed, this, &MonitorEventHistoryState::rebuild);
    Q_EMIT inputsChanged();
    rebuild();
}

void MonitorEventHistoryState::setStreamId(const QString &streamId)
{
    if (streamId == _streamId)
        return;
    _streamId = streamId;
    Q_EMIT inputsChanged();
    rebuild();
}

void MonitorEventHistoryState::setRole(const QString &role)
{
    if (role == _role)
        return;
    _role = role;
    Q_EMIT inputsChanged();
    rebuild();
}

void MonitorEventHistoryState::setClock(Clock now)
{
    _now = std::move(now);
    _period = kInitialPeriodHours;
    // Set only here and in selectDay(): a screen left open past midnight stays on the day it had.
    _selectedDay = _now().toDateTime().toLocalTime().date();
    _visibleMonth = MonthGrid::monthOf(_selectedDay);
    rebuild();
}

void MonitorEventHistoryState::setPeriod(int hours)
{
    if (hours == _period || (hours != 3 && hours != 6 && hours != 12 && hours != 24))
        return;
    _period = hours;
    rebuild();
}

QString MonitorEventHistoryState::selectedDayText() const
{
    return formatDateSkeleton(_selectedDay.startOfDay(), QStringLiteral("yMMMd"));
}

QString MonitorEventHistoryState::visibleMonthText() const
{
    return formatDateSkeleton(_visibleMonth.startOfDay(), QStringLiteral("yMMMM"));
}

void MonitorEventHistoryState::showPreviousMonth()
{
    _visibleMonth = MonthGrid::previousMonth(_visibleMonth);
    rebuildCalendar();
    Q_EMIT changed();
}

void MonitorEventHistoryState::showNextMonth()
{
    _visibleMonth = MonthGrid::nextMonth(_visibleMonth);
    rebuildCalendar();
    Q_EMIT changed();
}

void MonitorEventHistoryState::selectDay(int day)
{
    // Day 0, which rebuildCalendar() gives the empty leading cells, and day 31 of a 30-day month
    // make an invalid date and are ignored.
    const QDate chosen(_visibleMonth.year(), _visibleMonth.month(), day);
    if (!chosen.isValid())
        return;
    _selectedDay = chosen;
    _visibleMonth = MonthGrid::monthOf(chosen);
    rebuild();
}

void MonitorEventHistoryState::rebuild()
{
    _entries = _appState ? _appState->monitorEventHistoryFor(_streamId, _role) : QList<MonitorEventHistoryEntry>();
    _totals = EventTotals::of(_entries);
    _dayTiles.clear();
    for (const EventDayList::Tile &tile : EventDayList::tiles(EventDayList::eventsForDay(_entries, _selectedDay))) {
        _dayTiles.append(QVariantMap {
            { QStringLiteral("sound"), tile.sound },
            { QStringLiteral("subtitle"), tile.subtitle },
        });
    }
    rebuildCalendar();
    // The clock is read anew at each rebuild, so today's timeline moves on only when something
    // triggers one.
    _timeline.update(_entries, _selectedDay, _now(), _period);
    Q_EMIT changed();
}

void MonitorEventHistoryState::rebuildCalendar()
{
    _calendarCells.clear();
    for (const EventCalendar::Cell &cell : EventCalendar::cells(_visibleMonth, _selectedDay, _entries)) {
        _calendarCells.append(QVariantMap {
            { QStringLiteral("day"), cell.date.isValid() ? cell.date.day() : 0 },
            { QStringLiteral("sound"), cell.sound },
            { QStringLiteral("motion"), cell.motion },
            { QStringLiteral("selected"), cell.selected },
        });
    }
}
