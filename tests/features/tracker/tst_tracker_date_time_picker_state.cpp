/*
 * Exercises the tracker's date range and the picker state built on it, with fixed dates so that
 * the results don't depend on the day the tests run. The range slots check the first and last
 * selectable day and the combining of a day with an hour and minute. The picker slots follow one
 * use of the dialog: begin() sets the day and month to start from, paging and picking move within
 * the range, and finish() returns the chosen time and emits it. The last slot switches the default
 * locale to compare 24-hour and 12-hour labels.
 */
#include <QSignalSpy>
#include <QtTest>

#include "features/tracker/tracker_date_range.h"
#include "features/tracker/tracker_date_time_picker_state.h"

class TestTrackerDateTimePickerState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rangeIsFiveYearsBackToTomorrow_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // The first day is 1825 days (5 × 365) before today, not the same date five years back. 29
        // February 2024 lies in between, so 7 March 2020 would be 1826 days away and the range
        // starts on 8 March.
        QTest::newRow("ordinary") << QDate(2025, 3, 7) << QDate(2020, 3, 8) << QDate(2025, 3, 8);
        QTest::newRow("new year's eve") << QDate(2025, 12, 31) << QDate(2021, 1, 1) << QDate(2026, 1, 1);
        // Two leap days fall in this span, 29 February 2020 and today itself, so the start moves
        // on to 2 March 2019.
        QTest::newRow("leap day") << QDate(2024, 2, 29) << QDate(2019, 3, 2) << QDate(2024, 3, 1);
    }

    void rangeIsFiveYearsBackToTomorrow()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const TrackerDateRange range(today);
        QCOMPARE(range.first(), first);
        QCOMPARE(range.last(), last);
        QCOMPARE(range.first().daysTo(today), 1825);
        // Both ends are inclusive. The checks below step one day past each end and also cover a
        // null date, which is never contained.
        QVERIFY(range.contains(first) && range.contains(last) && range.contains(today));
        QVERIFY(!range.contains(first.addDays(-1)));
        QVERIFY(!range.contains(last.addDays(1)));
        QVERIFY(!range.contains(QDate()));
        QVERIFY(range.containsMonth(first.year(), first.month()));
        QVERIFY(range.containsMonth(last.year(), last.month()));
        // A month counts as contained if part of it is in range, so the nearest months that must
        // fail are those before first's month and after last's month.
        const QDate before = first.addMonths(-1);
        const QDate after = last.addMonths(1);
        QVERIFY(!range.containsMonth(before.year(), before.month()));
        QVERIFY(!range.containsMonth(after.year(), after.month()));
    }

    void combineIsLocalWithoutSeconds()
    {
        const QDateTime combined = TrackerDateRange::combine(QDate(2025, 3, 8), 23, 59);
        QCOMPARE(combined.timeSpec(), Qt::LocalTime);
        QCOMPARE(combined.date(), QDate(2025, 3, 8));
        QCOMPARE(combined.time(), QTime(23, 59, 0, 0));
    }

    void pagesOnlyThroughSelectableMonths()
    {
        TrackerDateTimePickerState picker;
        const QDateTime now(QDate(2025, 3, 7), QTime(14, 20, 42), Qt::LocalTime);
        picker.begin(now, now);
        QCOMPARE(picker.shownYear(), 2025);
        QCOMPARE(picker.shownMonth(), 3);
        QVERIFY(!picker.canPageForward()); // tomorrow is in March
        // Paging past the limit is a no-op, so a caller that skips canPageForward() still can't
        // leave the range.
        picker.pageForward();
        QCOMPARE(picker.shownMonth(), 3);
        int pages = 0;
        while (picker.canPageBack()) {
            picker.pageBack();
            ++pages;
        }
        // March 2025 back to March 2020 is 5 × 12 = 60 steps. The month of the first selectable
        // day can still be reached, although its days before the 8th can't be picked.
        QCOMPARE(pages, 60);
        QCOMPARE(picker.shownYear(), 2020);
        QCOMPARE(picker.shownMonth(), 3);
        QVERIFY(!picker.isSelectable(2020, 3, 7));
        QVERIFY(picker.isSelectable(2020, 3, 8));
        QVERIFY(picker.isSelectable(2025, 3, 8));
        QVERIFY(!picker.isSelectable(2025, 3, 9));

        // At the end of a month, tomorrow lies in the next one.
        const QDateTime monthEnd(QDate(2025, 3, 31), QTime(9, 0), Qt::LocalTime);
        // A second begin() on the same object must drop the month paged to above, March 2020, and
        // show March 2025 again.
        picker.begin(monthEnd, monthEnd);
        QVERIFY(picker.canPageForward());
        picker.pageForward();
        QCOMPARE(picker.shownMonth(), 4);
        QVERIFY(!picker.canPageForward());
    }

    void pickingTomorrowAtTheLastMinute()
    {
        TrackerDateTimePickerState picker;
        const QDateTime value(QDate(2025, 3, 7), QTime(14, 20, 42), Qt::LocalTime);
        picker.begin(value, value);
        QVERIFY(picker.datePicked()); // the value's own day to start with
        QCOMPARE(picker.initialHour(), 14);
        QCOMPARE(picker.initialMinute(), 20);
        QSignalSpy finished(&picker, &TrackerDateTimePickerState::finished);
        picker.pickDate(2025, 3, 9); // the day after tomorrow: ignored
        QCOMPARE(picker.pickedDay(), 7);
        picker.pickDate(2025, 3, 8);
        QCOMPARE(picker.pickedDay(), 8);
        // The seconds of the starting value (42) are dropped: the result is exactly 23:59:00, and
        // the signal carries the same value as the return.
        const QDateTime picked = picker.finish(23, 59);
        QCOMPARE(picked, QDateTime(QDate(2025, 3, 8), QTime(23, 59), Qt::LocalTime));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toDateTime(), picked);
        // Hour 24 is out of range: the result is an invalid QDateTime and nothing is emitted, so
        // the count stays at 1.
        QVERIFY(!picker.finish(24, 0).isValid());
        QCOMPARE(finished.count(), 1);
    }

    void clockLabels()
    {
        TrackerDateTimePickerState picker;
        QCOMPARE(picker.hourLabels().size(), 24);
        QCOMPARE(picker.minuteLabels().size(), 60);
        QCOMPARE(picker.minuteLabels().at(5), QStringLiteral("05"));
        // The picker was built before this switch, so the labels must follow the default locale at
        // the time they are read, not at construction.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(TrackerDateTimePickerState::uses24HourClock());
        QCOMPARE(picker.hourLabels().at(13), QStringLiteral("13"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(!TrackerDateTimePickerState::uses24HourClock());
        // On the 12-hour clock hour 0 is 12 AM and hour 13 is 1 PM. The list index stays the hour
        // from 0 to 23.
        QCOMPARE(picker.hourLabels().at(0), QStringLiteral("12 AM"));
        QCOMPARE(picker.hourLabels().at(13), QStringLiteral("1 PM"));
    }
};

QTEST_MAIN(TestTrackerDateTimePickerState)
#include "tst_tracker_date_time_picker_state.moc"
