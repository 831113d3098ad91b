/*
 * Tests when a scrollable tab row should hint at more tabs to the left or right. Offset and extent
 * go in through updateMetrics and two flags come out, with a signal only when a flag changes.
 */
#include <QSignalSpy>
#include <QtTest>

#include "shared/widgets/tab_scroll_hint_state.h"

class TestTabScrollHintState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hintsAtTheEdges_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("maxExtent");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::newRow("all tabs fit") << 0.0 << 0.0 << false << false;
        QTest::newRow("barely overflowing") << 0.0 << 2.0 << false << false;
        QTest::newRow("at the start") << 0.0 << 300.0 << false << true;
        // A hint needs more than 2.0 hidden on its side: exactly 2.0 shows nothing, 2.5 does. The
        // right side measures 300 - offset, so 298 gives none and 297.5 does.
        QTest::newRow("scrolled 2.0") << 2.0 << 300.0 << false << true;
        QTest::newRow("scrolled 2.5") << 2.5 << 300.0 << true << true;
        QTest::newRow("within 2.0 of the end") << 298.0 << 300.0 << true << false;
        QTest::newRow("2.5 before the end") << 297.5 << 300.0 << true << true;
        QTest::newRow("at the end") << 300.0 << 300.0 << true << false;
    }
    void hintsAtTheEdges()
    {
        QFETCH(double, offset);
        QFETCH(double, maxExtent);
        QFETCH(bool, left);
        QFETCH(bool, right);
        TabScrollHintState hints;
        hints.updateMetrics(true, offset, maxExtent);
        QCOMPARE(hints.canScrollLeft(), left);
        QCOMPARE(hints.canScrollRight(), right);
    }

    void notifiesOnlyWhenAnEdgeChanges()
    {
        TabScrollHintState hints;
        QSignalSpy changed(&hints, &TabScrollHintState::hintsChanged);
        hints.updateMetrics(true, 0, 300);
        hints.updateMetrics(true, 1, 300);  // scrolling within the same answer
        hints.updateMetrics(true, 50, 300);
        hints.updateMetrics(true, 120, 300);
        // Applied to the tabs, these values would clear both hints and add a third signal. The two
        // counted are right appearing at offset 0 and left at 50.
        hints.updateMetrics(false, 0, 0);   // a vertical scrollable below: ignored
        QCOMPARE(changed.count(), 2);
        QVERIFY(hints.canScrollLeft() && hints.canScrollRight());
    }
};

QTEST_GUILESS_MAIN(TestTabScrollHintState)
#include "tst_tab_scroll_hint_state.moc"
