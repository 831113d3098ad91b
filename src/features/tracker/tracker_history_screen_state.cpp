/*
 * Feeds the history page by computing everything on demand: the getters read the entries afresh
 * from the app state and combine them with the visible month, the selected day and the expanded
 * ids. Each change of those, of the entries or of the language ends in contentChanged, on which
 * the views read the getters again. No entry is cached here.
 */
#include "features/tracker/tracker_history_screen_state.h"

#include <QVariantMap>

#include "features/tracker/tracker_calendar.h"
#include "features/tracker/tracker_entry_rows.h"
#include "features/tracker/tracker_texts.h"
#include "widgets/month_grid.h"

TrackerHistoryScreenState::TrackerHistoryScreenState(QObject *parent)
    : QObject(parent)
{
    // An empty child gives valid dates and no entries until the page is opened. A clock set later
    // takes effect at the next begin().
    begin(QString(), false);
}

void TrackerHistoryScreenState::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    // Without this the former state would go on triggering rebuilds. Disconnecting the empty
    // connection of the first call does nothing.
    QObject::disconnect(_stateSubscription);
    _appState = state;
    if (_appState)
        _stateSubscription = connect(_appState, &AppState::changed, this, &TrackerHistoryScreenState::contentChanged);
    Q_EMIT inputsChanged();
    Q_EMIT contentChanged();
}

void TrackerHistoryScreenState::setTexts(AppTexts *texts)
{
    if (texts == _texts)
        return;
    QObject::disconnect(_languageSubscription);
    _texts = texts;
    if (_texts)
        _languageSubscription = connect(_texts, &AppTexts::languageChanged, this, &TrackerHistoryScreenState::contentChanged);
    Q_EMIT inputsChanged();
    Q_EMIT contentChanged();
}

void TrackerHistoryScreenState::begin(const QString &childId, bool usUnits)
{
    _childId = childId;
    _usUnits = usUnits;
    // The day is taken in local time, since near midnight the UTC date can differ.
    _selectedDay = _clock().toLocalTime().date();
    _visibleMonth = MonthGrid::monthOf(_selectedDay);
    _expanded.clear();
    Q_EMIT contentChanged();
}

QString TrackerHistoryScreenState::visibleMonthText() const
{
    return QStringLiteral("%1-%2").arg(_visibleMonth.month()).arg(_visibleMonth.year());
}

QString TrackerHistoryScreenState::selectedDayText() const
{
    // Only the part before the first space is kept, which drops the time of day.
    return TrackerTexts::_formatDateTime(_selectedDay.startOfDay()).section(QLatin1Char(' '), 0, 0);
}

QVariantList TrackerHistoryScreenState::calendarCells() const
{
    QVariantList cells;
    const auto grid = TrackerCalendar::cells(_visibleMonth, _selectedDay, TrackerCalendar::entryDays(entries()));
    // An invalid date marks a blank cell and becomes day 0, which selectDay() rejects if it is
    // handed back.
    for (const TrackerCalendar::Cell &cell : grid) {
        cells.append(QVariantMap {
            { QStringLiteral("day"), cell.date.isValid() ? cell.date.day() : 0 },
            { QStringLiteral("marked"), cell.marked },
            { QStringLiteral("selected"), cell.selected },
        });
    }
    return cells;
}

QVariantList TrackerHistoryScreenState::dayEntries() const
{
    QVariantList rows;
    const AppLocalizations texts = localizations();
    for (const BabyTrackerEntry &entry : entries()) {
        // Entries count by their creation time alone, so a sleep appears on the day it is dated,
        // not on each day it touches.
        if (TrackerCalendar::_sameDay(entry.createdAt(), _selectedDay))
            rows << TrackerEntryRows::row(texts, entry, _usUnits, _expanded.contains(entry.id()));
    }
    return rows;
}

void TrackerHistoryScreenState::showPreviousMonth()
{
    // The selected day stays as it was, so the entries below the calendar do not change while
    // paging.
    _visibleMonth = MonthGrid::previousMonth(_visibleMonth);
    Q_EMIT contentChanged();
}

void TrackerHistoryScreenState::showNextMonth()
{
    _visibleMonth = MonthGrid::nextMonth(_visibleMonth);
    Q_EMIT contentChanged();
}

void TrackerHistoryScreenState::selectDay(int day)
{
    // Day 31 in a 30-day month gives an invalid date and is ignored.
    const QDate chosen(_visibleMonth.year(), _visibleMonth.month(), day);
    if (!chosen.isValid() || chosen == _selectedDay)
        return;
    _selectedDay = chosen;
    Q_EMIT contentChanged();
}

void TrackerHistoryScreenState::setExpanded(const QString &entryId, bool expanded)
{
    if (expanded == _expanded.contains(entryId))
        return;
    if (expanded)
        _expanded.insert(entryId);
    else
        _expanded.remove(entryId);
    Q_EMIT contentChanged();
}

QList<BabyTrackerEntry> TrackerHistoryScreenState::entries() const
{
    // A missing app state or child gives an empty list, so the calendar still draws, without
    // marks.
    return _appState && !_childId.isEmpty() ? _appState->trackerEntriesForChild(_childId) : QList<BabyTrackerEntry>();
}

AppLocalizations TrackerHistoryScreenState::localizations() const
{
    return _texts ? _texts->localizations() : AppLocalizations(QStringLiteral("en"));
}
