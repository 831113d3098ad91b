// The event history screen's state on an injected clock, on Amsterdam's clock (CTest sets TZ=Europe/Amsterdam).
#include <QSignalSpy>
#include <QtTest>

#include "features/monitor_history/event_day_list.h"
#include "features/monitor_history/monitor_event_history_state.h"
#include "seeded_app_state.h"

namespace {

const QString kCamera = QStringLiteral("camera");
const QString kViewer = QStringLiteral("viewer");

// The time is converted once and captured by value, so repeated readings agree however long the
// test runs.
MonitorEventHistoryState::Clock fixedClock(const QDateTime &now)
{
    return [stamp = localStamp(now)] { return stamp; };
}

// The prefix comes from the tile's sound flag, so a tile of another type reads as motion. The
// tiles' order is kept, which lets the tests check sorting too.
QStringList subtitles(const QVariantList &tiles)
{
    QStringList list;
    for (const QVariant &tile : tiles)
        list.append((tile.toMap().value(QStringLiteral("sound")).toBool() ? QStringLiteral("sound ")
                                                                           : QStringLiteral("motion "))
            + tile.toMap().value(QStringLiteral("subtitle")).toString());
    return list;
}

/// The calendar cell of day `day` of the visible month.
QVariantMap cellOf(const MonitorEventHistoryState &history, int day)
{
    for (const QVariant &cell : history.calendarCells()) {
        if (cell.toMap().value(QStringLiteral("day")).toInt() == day)
            return cell.toMap();
    }
    // An empty map makes the flags in dotsOf read false, so a day missing from the month looks the
    // same there as a day without alerts.
    return {};
}

// S stands for sound, M for motion and * for the selected day: "SM*" has both kinds and is
// selected, "--" has nothing.
QString dotsOf(const MonitorEventHistoryState &history, int day)
{
    const QVariantMap cell = cellOf(history, day);
    return QStringLiteral("%1%2%3")
        .arg(cell.value(QStringLiteral("sound")).toBool() ? "S" : "-")
        .arg(cell.value(QStringLiteral("motion")).toBool() ? "M" : "-")
        .arg(cell.value(QStringLiteral("selected")).toBool() ? "*" : "");
}

// Sums what the timeline charts, so alerts outside its range or of other types do not add to it.
int timelineTotal(EventTimelineState *timeline)
{
    int total = 0;
    for (const EventTimeline::Bucket &bucket : timeline->buckets())
        total += bucket.sound + bucket.motion;
    return total;
}

} // namespace

class TestMonitorEventHistoryState : public QObject
{
    Q_OBJECT

private:
    // The clock goes in before the data, so the opening day, month and timeline range follow the
    // test's time. The width is set by hand since there is no screen to supply it; at 600 px a
    // 6-hour period gets 30-minute buckets. The history is given a pointer to the AppState, so
    // callers create the SeededAppState first and it outlives the history.
    std::unique_ptr<MonitorEventHistoryState> open(AppState &state, const QDateTime &now)
    {
        auto history = std::make_unique<MonitorEventHistoryState>();
        history->setClock(fixedClock(now));
        history->setAppState(&state);
        history->setStreamId(QStringLiteral("s1"));
        history->setRole(kCamera);
        history->timeline()->setAvailableWidth(600);
        history->timeline()->setUse24HourClock(true);
        return history;
    }

private Q_SLOTS:
    // Month names and AM/PM come from the locale, and the expected texts are English.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

    /// The seed of the morning of 7 March at 01:20: the header, the day's tiles, the calendar's dots and the
    /// timeline show this stream's camera alerts only; a stored type that is neither kind is a motion tile and
    /// nothing else.
    void showsItsStreamAndRoleOnly()
    {
        // The entries are not in time order, so the tiles' order below cannot simply be the stored
        // one.
        SeededAppState seeded({
            historyEntry(localTime(2025, 3, 7, 0, 10), "sound", 0.655, 0.35),
            historyEntry(localTime(2025, 3, 7, 0, 40), "motion", 1.3, 0.4),
            historyEntry(localTime(2025, 3, 7, 1, 5), "sound", -0.2, 0.35),
            historyEntry(localTime(2025, 3, 7, 1, 10), "danger_zone", 0.9, 0.5),
            historyEntry(localTime(2025, 3, 5, 9, 0), "danger_zone", 0.9, 0.5),
            historyEntry(localTime(2025, 3, 4, 9, 0), "motion", 0.6, 0.4),
            historyEntry(localTime(2025, 3, 7, 0, 20), "sound", 0.9, 0.35, "s1", kViewer),
            historyEntry(localTime(2025, 3, 6, 0, 20), "sound", 0.9, 0.35, "s1", kViewer),
            historyEntry(localTime(2025, 3, 7, 0, 50), "motion", 0.9, 0.4, "s2", kCamera),
        });
        auto history = open(*seeded.state, localTime(2025, 3, 7, 1, 20));

        QCOMPARE(history->soundTotal(), 2);
        // The totals span days: 00:40 on 7 March and 09:00 on 4 March make two. The danger_zone
        // alerts are not among them, and neither is the motion of stream s2.
        QCOMPARE(history->motionTotal(), 2);
        // Tiles run from newest to oldest. Scores are clamped to 0 to 100% for display, so 1.3
        // reads 100% and -0.2 reads 0%.
        QCOMPARE(subtitles(history->dayTiles()),
            QStringList({ "motion 01:10:00  |  90% / 50%", "sound 01:05:00  |  0% / 35%",
                "motion 00:40:00  |  100% / 40%", "sound 00:10:00  |  66% / 35%" }));
        QCOMPARE(dotsOf(*history, 7), QStringLiteral("SM*"));
        // The 6th has just a viewer alert and the 5th just a danger_zone one, so neither gets a
        // dot.
        QCOMPARE(dotsOf(*history, 6), QStringLiteral("--"));
        QCOMPARE(dotsOf(*history, 5), QStringLiteral("--"));
        QCOMPARE(dotsOf(*history, 4), QStringLiteral("-M"));

        EventTimelineState *timeline = history->timeline();
        QCOMPARE(timeline->bucketLabel(), QStringLiteral("30m"));
        QCOMPARE(timeline->dayText(), QStringLiteral("Mar 7"));
        QCOMPARE(timeline->bucketWidth(), 48.0);
        // Three columns of 48 px; the row does not stretch to the 600 px available.
        QCOMPARE(timeline->rowWidth(), 144.0);
        QVERIFY(!timeline->isEmpty());
        const QVariantList rows = timeline->bucketRows();
        QCOMPARE(rows.size(), 3);
        const QVariantMap first = rows[0].toMap();
        QCOMPARE(first.value("startLabel").toString(), QStringLiteral("00:00"));
        QCOMPARE(first.value("tooltip").toString(), QStringLiteral("00:00 - 00:30\nSound: 1\nMotion: 0"));
        // The fullest count in the buckets is 1, so a single sound already takes the full 112 px.
        // The motion count of zero gets the 3 px stub and its flag.
        QCOMPARE(first.value("soundHeight").toDouble(), 112.0);
        QCOMPARE(first.value("soundStub").toBool(), false);
        QCOMPARE(first.value("motionHeight").toDouble(), 3.0);
        QCOMPARE(first.value("motionStub").toBool(), true);
        QCOMPARE(rows[1].toMap().value("tooltip").toString(), QStringLiteral("00:30 - 01:00\nSound: 0\nMotion: 1"));
        // The danger_zone alert at 01:10 lies in this bucket but is not counted. The label gives
        // the bucket's full end, 01:30, although the clock stands at 01:20.
        QCOMPARE(rows[2].toMap().value("tooltip").toString(), QStringLiteral("01:00 - 01:30\nSound: 1\nMotion: 0"));

        // The interface's 12-hour clock.
        timeline->setUse24HourClock(false);
        // The rows are fetched again because the list read earlier is a copy with 24-hour labels.
        QCOMPARE(timeline->bucketRows()[2].toMap().value("tooltip").toString(),
            QStringLiteral("1:00 AM - 1:30 AM\nSound: 1\nMotion: 0"));
        QCOMPARE(timeline->bucketRows()[0].toMap().value("startLabel").toString(), QStringLiteral("12:00 AM"));
    }

    void noEntries()
    {
        SeededAppState seeded;
        auto history = open(*seeded.state, localTime(2025, 3, 7, 1, 20));
        QCOMPARE(history->soundTotal(), 0);
        QCOMPARE(history->motionTotal(), 0);
        QVERIFY(history->dayTiles().isEmpty());
        QVERIFY(history->timeline()->isEmpty());
        // The loop also takes in the cells that pad the month's first week.
        for (const QVariant &cell : history->calendarCells()) {
            QVERIFY(!cell.toMap().value("sound").toBool());
            QVERIFY(!cell.toMap().value("motion").toBool());
        }
    }

    void percentages_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // 65.5 becomes 66.
        QTest::newRow("half rounds up") << 0.655 << "66%";
        QTest::newRow("threshold") << 0.35 << "35%";
        QTest::newRow("over 1") << 1.3 << "100%";
        QTest::newRow("under 0") << -0.2 << "0%";
    }
    void percentages()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(EventDayList::percent(value), text);
    }

    /// A day runs from local midnight to the next: 23:59:59 is the day's, 00:00:00 the next day's.
    void daysEndAtLocalMidnight()
    {
        SeededAppState seeded({ historyEntry(localTime(2025, 3, 6, 23, 59, 59), "sound"),
            historyEntry(localTime(2025, 3, 7, 0, 0, 0), "motion") });
        auto history = open(*seeded.state, localTime(2025, 3, 7, 12, 0));
        // Tiles cover the whole day whatever the period: at noon the 6-hour timeline starts at
        // 06:00, yet the alert at midnight is listed.
        QCOMPARE(subtitles(history->dayTiles()), QStringList({ "motion 00:00:00  |  50% / 35%" }));
        history->selectDay(6);
        QCOMPARE(subtitles(history->dayTiles()), QStringList({ "sound 23:59:59  |  50% / 35%" }));
        // The 6th is a past day, so its timeline runs from 18:00 to midnight, and the last half
        // hour holds 23:59:59.
        QCOMPARE(history->timeline()->buckets().last().sound, 1);
    }

    /// Opening values; the chevrons page without limit and keep the selected day; any day, future ones too,
    /// selects and shows its month; the period takes only its four values.
    void periodMonthAndDay()
    {
        SeededAppState seeded({ historyEntry(localTime(2025, 3, 7, 1, 5), "sound") });
        auto history = open(*seeded.state, localTime(2025, 3, 7, 1, 20));
        QCOMPARE(history->period(), 6);
        QCOMPARE(history->selectedDay(), QDate(2025, 3, 7));
        QCOMPARE(history->visibleMonth(), QDate(2025, 3, 1));
        QCOMPARE(history->visibleMonthText(), QStringLiteral("March 2025"));
        QCOMPARE(history->selectedDayText(), QStringLiteral("Mar 7, 2025"));
        // Weeks start on Monday and 1 March 2025 is a Saturday, so five padding cells come before
        // the 31 days.
        QCOMPARE(history->calendarCells().size(), 5 + 31);

        QSignalSpy changed(history.get(), &MonitorEventHistoryState::changed);
        for (int i = 0; i < 15; ++i)
            history->showPreviousMonth();
        QCOMPARE(history->visibleMonthText(), QStringLiteral("December 2023"));
        QCOMPARE(history->selectedDay(), QDate(2025, 3, 7));
        // 1 December 2023 is a Friday, which takes four padding cells.
        QCOMPARE(history->calendarCells().size(), 4 + 31);
        // One signal for each page turned, though the selected day stays the same.
        QCOMPARE(changed.count(), 15);
        history->showNextMonth();
        QCOMPARE(history->visibleMonth(), QDate(2024, 1, 1));
        QCOMPARE(subtitles(history->dayTiles()).size(), 1); // still 7 March

        // Sixteen months on from January 2024 is May 2025, a month ahead of the test's clock.
        for (int i = 0; i < 16; ++i)
            history->showNextMonth();
        QCOMPARE(history->visibleMonth(), QDate(2025, 5, 1));
        // The number is a day of the visible month, so paging decides which date it selects.
        history->selectDay(20);
        QCOMPARE(history->selectedDay(), QDate(2025, 5, 20));
        QCOMPARE(history->visibleMonth(), QDate(2025, 5, 1));
        QVERIFY(history->dayTiles().isEmpty());
        QVERIFY(history->timeline()->isEmpty());
        // For a day ahead of the clock the range ends at the following midnight, not at the
        // current time.
        QCOMPARE(history->timeline()->range().end.toDateTime(), localTime(2025, 5, 21, 0, 0));
        QCOMPARE(dotsOf(*history, 20), QStringLiteral("--*"));
        // May has 31 days, so the call leaves the selection as it was.
        history->selectDay(32); // no such day
        QCOMPARE(history->selectedDay(), QDate(2025, 5, 20));

        changed.clear();
        history->setPeriod(12);
        QCOMPARE(history->period(), 12);
        QCOMPARE(changed.count(), 1);
        history->setPeriod(12);
        // Neither a repeated value nor one that is not offered changes the period or sends a
        // signal.
        history->setPeriod(5);
        QCOMPARE(history->period(), 12);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(history->selectedDay(), QDate(2025, 5, 20));
        // Twelve hours back from midnight at the end of 20 May.
        QCOMPARE(history->timeline()->range().start.toDateTime(), localTime(2025, 5, 20, 12, 0));
    }

    /// An alert recorded while the screen shows today is in the totals, the tiles, the dots and the timeline at
    /// once, and the row is asked to jump to its end. The same stream's viewer alerts are not.
    void followsTheAppState()
    {
        // No clock is injected here, because the alert is recorded without a time being passed and
        // has to fall on the day the history shows. The dots are therefore looked up by the real
        // current date.
        SeededAppState seeded;
        AppState &state = *seeded.state;
        MonitorEventHistoryState history;
        history.setAppState(&state);
        history.setStreamId(QStringLiteral("s1"));
        history.setRole(kCamera);
        history.timeline()->setAvailableWidth(600);

        // The spies are attached after the setup, so signals from the setters above are not
        // counted.
        QSignalSpy changed(&history, &MonitorEventHistoryState::changed);
        QSignalSpy scroll(history.timeline(), &EventTimelineState::scrollToEndRequested);
        state.addMonitorEventHistory(QStringLiteral("s1"), kCamera, QStringLiteral("sound"), 0.8, 0.35, {}, {}, {});
        // There is no waiting in between: the history has to update within the call that records
        // the alert.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(scroll.count(), 1);
        QCOMPARE(history.soundTotal(), 1);
        QCOMPARE(history.dayTiles().size(), 1);
        QCOMPARE(timelineTotal(history.timeline()), 1);
        QCOMPARE(dotsOf(history, QDate::currentDate().day()), QStringLiteral("S-*"));

        // One alert differs in role and the other in stream. Both are motion, so a failure to
        // filter would show in the motion total, which is still zero.
        state.addMonitorEventHistory(QStringLiteral("s1"), kViewer, QStringLiteral("motion"), 0.8, 0.35, {}, {}, {});
        state.addMonitorEventHistory(QStringLiteral("s2"), kCamera, QStringLiteral("motion"), 0.8, 0.35, {}, {}, {});
        QCOMPARE(history.motionTotal(), 0);
        QCOMPARE(history.dayTiles().size(), 1);
        QCOMPARE(timelineTotal(history.timeline()), 1);
    }
};

QTEST_MAIN(TestMonitorEventHistoryState)
#include "tst_monitor_event_history_state.moc"
