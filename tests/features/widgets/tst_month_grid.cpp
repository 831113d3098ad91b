/*
 * Checks a month laid out as a flat list of dates for weeks that start on Monday: invalid dates
 * fill the places before the 1st, then the days follow up to the month's last. A table of months
 * drives that check, and a separate one steps between months across the year's ends.
 */
#include <QtTest>

#include "widgets/month_grid.h"

class TestMonthGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellsStartOnMonday_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("days");
        QTest::newRow("starts on a Monday") << QDate(2025, 9, 1) << 0 << 30;
        QTest::newRow("starts on a Sunday") << QDate(2025, 6, 1) << 6 << 30;
        QTest::newRow("starts on a Saturday") << QDate(2025, 3, 1) << 5 << 31;
        QTest::newRow("leap February") << QDate(2024, 2, 1) << 3 << 29;
        QTest::newRow("February") << QDate(2025, 2, 1) << 5 << 28;
        QTest::newRow("any day names its month") << QDate(2025, 6, 17) << 6 << 30;
    }
    void cellsStartOnMonday()
    {
        QFETCH(QDate, month);
        QFETCH(int, blanks);
        QFETCH(int, days);
        const QList<QDate> cells = MonthGrid::cells(month);
        QCOMPARE(MonthGrid::leadingBlanks(month), blanks);
        QCOMPARE(cells.size(), blanks + days);
        for (int i = 0; i < blanks; ++i)
            QVERIFY(!cells[i].isValid());
        QCOMPARE(cells[blanks], QDate(month.year(), month.month(), 1));
        // Qt numbers Monday 1 to Sunday 7, so the blanks are one less: 1 June 2025 is a Sunday, 7,
        // giving 6 blanks and 36 cells.
        QCOMPARE(cells[blanks].dayOfWeek(), blanks + 1);
        QCOMPARE(cells.last(), QDate(month.year(), month.month(), days));
    }

    void monthsStepOverTheYear()
    {
        QCOMPARE(MonthGrid::previousMonth(QDate(2025, 1, 31)), QDate(2024, 12, 1));
        QCOMPARE(MonthGrid::nextMonth(QDate(2025, 12, 15)), QDate(2026, 1, 1));
        // Stepping lands on the 1st, so 31 January does not spill past the shorter February.
        QCOMPARE(MonthGrid::nextMonth(QDate(2025, 1, 31)), QDate(2025, 2, 1));
    }
};

QTEST_MAIN(TestMonthGrid)
#include "tst_month_grid.moc"
