// The tracker's history page: the month grid, paging, the selected day's cards and the unit mode of its opening.
#include <QSignalSpy>
#include <QtTest>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/tracker/baby_tracker_screen_state.h"
#include "features/tracker/tracker_history_screen_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"

namespace {

// Local time, because the history sorts entries into calendar days: an entry near midnight has to
// land on the same day in whatever time zone the test runs.
QDateTime historyTime(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// Sets just the type and the time. Everything else keeps its default, so a feeding made here has
// no amount and its card reads only "Milk".
BabyTrackerEntry::Fields entryAt(const QDateTime &time, const QString &type = QStringLiteral("note"))
{
    BabyTrackerEntry::Fields fields;
    fields.type = type;
    fields.createdAt = Timestamp::fromDateTime(time);
    return fields;
}

// Without a flag this gives the day number of each cell, where an empty cell counts as 0. With a
// flag such as "selected" or "marked" it keeps only the cells in which that flag is true, so an
// empty list means that no cell has it.
QList<int> days(const QVariantList &cells, const char *flag = nullptr)
{
    QList<int> list;
    for (const QVariant &cell : cells) {
        const QVariantMap map = cell.toMap();
        if (!flag || map.value(flag).toBool())
            list << map.value("day").toInt();
    }
    return list;
}

QStringList detailsOf(const QVariantList &rows)
{
    QStringList details;
    for (const QVariant &row : rows)
        details << row.toMap().value("details").toString();
    return details;
}

} // namespace

// Each test gets its own preferences folder, AppState and pair of screen states. Entries are added
// to or deleted from the shared AppState, and the history is then read through its cells, day text
// and cards. The tests open the history through the tracker, which hands it the child to show.
class TestTrackerHistoryScreenState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Built in order of dependence: the store needs the folder, the AppState needs the store,
        // and both screen states need the AppState.
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(_folders->path(QStringLiteral("p.json"))));
        _state = std::make_unique<AppState>(*_prefs, _secure);
        _state->load();
        // Pinned, so that the expected card texts do not hang on the default unit mode.
        _state->setMeasurementUnitMode(QStringLiteral("metric"));
        _tracker = std::make_unique<BabyTrackerScreenState>();
        _tracker->setTexts(&_texts);
        _tracker->setAppState(_state.get());
        _history = std::make_unique<TrackerHistoryScreenState>();
        _history->setTexts(&_texts);
        _history->setAppState(_state.get());
        // The clock has to be set before the history is opened, since opening picks the month and
        // the selected day from it.
        _history->setClock([] { return historyTime(2025, 3, 7, 10, 0); });
    }
    void cleanup()
    {
        // Reverse order of creation: the screen states hold a pointer to the AppState, so they go
        // first, and the folder goes last, after the store that has its file there.
        _history.reset();
        _tracker.reset();
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

    void opensOnThisMonthWithTodaySelected()
    {
        _tracker->openHistory(_history.get());
        QCOMPARE(_history->childId(), _state->currentChildId());
        QCOMPARE(_history->visibleMonthText(), QStringLiteral("3-2025"));
        QCOMPARE(_history->selectedDayText(), QStringLiteral("07-03"));
        // 1 March 2025 is a Saturday: five empty cells, then the 31 days.
        const QVariantList cells = _history->calendarCells();
        // 5 empty cells + 31 days = 36; the last week is not filled up to seven cells.
        QCOMPARE(cells.size(), 36);
        QCOMPARE(days(cells).first(6), (QList<int> { 0, 0, 0, 0, 0, 1 }));
        QCOMPARE(days(cells, "selected"), QList<int> { 7 });
    }

    void monthsPageWithoutLimitAndKeepTheSelectedDay()
    {
        _state->addTrackerEntry(entryAt(historyTime(2025, 3, 7, 9, 0)));
        _tracker->openHistory(_history.get());
        // Nine steps from March reach December of the same year; the tenth has to carry into
        // January 2026.
        for (int i = 0; i < 9; ++i)
            _history->showNextMonth();
        QCOMPARE(_history->visibleMonthText(), QStringLiteral("12-2025"));
        _history->showNextMonth();
        QCOMPARE(_history->visibleMonthText(), QStringLiteral("1-2026"));
        _history->showPreviousMonth();
        QCOMPARE(_history->visibleMonthText(), QStringLiteral("12-2025"));
        // Paging keeps the day chosen before and its cards; no cell of this month is selected.
        QCOMPARE(_history->selectedDayText(), QStringLiteral("07-03"));
        QCOMPARE(_history->dayEntries().size(), 1);
        // The mark follows the whole date and not the day number: 7 December stays unselected
        // while 7 March is the chosen day.
        QVERIFY(days(_history->calendarCells(), "selected").isEmpty());

        // Twelve months back from December 2025, so the year has to go down once on the way.
        for (int i = 0; i < 12; ++i)
            _history->showPreviousMonth();
        QCOMPARE(_history->visibleMonthText(), QStringLiteral("12-2024"));
        // 1 December 2024 is a Sunday: six empty cells, 37 cells in all.
        QCOMPARE(_history->calendarCells().size(), 37);
        // A month that starts on a Monday has no empty cell: July 2024.
        for (int i = 0; i < 5; ++i)
            _history->showPreviousMonth();
        QCOMPARE(_history->visibleMonthText(), QStringLiteral("7-2024"));
        QCOMPARE(days(_history->calendarCells()).first(), 1);
        QCOMPARE(_history->calendarCells().size(), 31);
    }

    void daysWithEntriesAreMarkedAndTappingOneListsItsCards()
    {
        // One minute before midnight and midnight itself: neighbours in time that must fall on
        // different days, 3 and 4.
        _state->addTrackerEntry(entryAt(historyTime(2025, 3, 3, 23, 59), QStringLiteral("feeding")));
        _state->addTrackerEntry(entryAt(historyTime(2025, 3, 4, 0, 0)));
        // An entry of another month must not mark the cell with the same number: 27 is missing
        // from the marked days of March.
        _state->addTrackerEntry(entryAt(historyTime(2025, 2, 27, 12, 0)));
        _tracker->openHistory(_history.get());
        QCOMPARE(days(_history->calendarCells(), "marked"), (QList<int> { 3, 4 }));
        QVERIFY(_history->dayEntries().isEmpty());

        // Made after the opening, so it counts only the signals of the selections below.
        QSignalSpy changed(_history.get(), &TrackerHistoryScreenState::contentChanged);
        _history->selectDay(3);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(_history->selectedDayText(), QStringLiteral("03-03"));
        QCOMPARE(detailsOf(_history->dayEntries()), QStringList { QStringLiteral("03-03 23:59  -  Milk") });
        QCOMPARE(_history->dayEntries().first().toMap().value("title").toString(), QStringLiteral("Feeding"));
        _history->selectDay(4);
        QCOMPARE(detailsOf(_history->dayEntries()), QStringList { QStringLiteral("04-03 00:00") });
        _history->selectDay(32); // no such day: nothing changes
        QCOMPARE(_history->selectedDayText(), QStringLiteral("04-03"));
        // One signal for day 3 and one for day 4; the refused day 32 sends none.
        QCOMPARE(changed.size(), 2);
    }

    void deletingTheDaysLastEntryEmptiesTheDayAndRemovesItsMark()
    {
        _state->addTrackerEntry(entryAt(historyTime(2025, 3, 7, 8, 0)));
        _tracker->openHistory(_history.get());
        QCOMPARE(days(_history->calendarCells(), "marked"), QList<int> { 7 });
        const QString id = _history->dayEntries().first().toMap().value("id").toString();

        // The deletion goes through the tracker while the history is open, so the history has to
        // follow without being opened again.
        QSignalSpy changed(_history.get(), &TrackerHistoryScreenState::contentChanged);
        _tracker->deleteEntry(id);
        // At least one signal: one deletion may well announce itself more than once.
        QVERIFY(changed.size() >= 1);
        QVERIFY(_history->dayEntries().isEmpty());
        QVERIFY(days(_history->calendarCells(), "marked").isEmpty());
    }

    void theUnitModeStaysTheOneOfTheOpening()
    {
        // The amount is kept in millilitres and converted for display: 120 / 29.57 = 4.06, shown
        // as 4.1 fl oz.
        BabyTrackerEntry::Fields feeding = entryAt(historyTime(2025, 3, 7, 8, 0), QStringLiteral("feeding"));
        feeding.milkMl = 120.0;
        _state->addTrackerEntry(feeding);
        _state->setMeasurementUnitMode(QStringLiteral("us"));
        _tracker->openHistory(_history.get());
        QVERIFY(_history->usUnits());
        // Changed while the history is open: its cards must keep the ounces they were opened with.
        _state->setMeasurementUnitMode(QStringLiteral("metric"));
        QCOMPARE(detailsOf(_history->dayEntries()), QStringList { QStringLiteral("07-03 08:00  -  Milk  -  4.1 fl oz") });
        // Opened again, it reads the mode of that moment; the child too.
        _tracker->openHistory(_history.get());
        QCOMPARE(detailsOf(_history->dayEntries()), QStringList { QStringLiteral("07-03 08:00  -  Milk  -  120 ml") });
        const QString first = _state->currentChildId();
        _state->addChild(QStringLiteral("Sam"));
        // Adding a child leaves the open history with the child it was opened for, and so with
        // that child's one entry.
        QCOMPARE(_history->childId(), first);
        QCOMPARE(_history->dayEntries().size(), 1);
    }

private:
    // The texts and the secure store are plain members and last through all tests; the objects
    // behind pointers are made anew in init().
    AppTexts _texts;
    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    MemorySecureStore _secure;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<BabyTrackerScreenState> _tracker;
    std::unique_ptr<TrackerHistoryScreenState> _history;
};

// The Q_OBJECT class lives in this .cpp, so its moc output is included below; without that the
// test does not link.
QTEST_MAIN(TestTrackerHistoryScreenState)
#include "tst_tracker_history_screen_state.moc"
