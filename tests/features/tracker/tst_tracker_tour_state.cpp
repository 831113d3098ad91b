// The tracker tour's steps and where its card goes, on the real app state and preference file.
#include <QSignalSpy>
#include <QtTest>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/tracker/baby_tracker_screen_state.h"
#include "features/tracker/tracker_coach_geometry.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "shared/widgets/coach_geometry.h"
#include "support/temp_app_folders.h"

// Every test starts with a fresh temporary folder, preference store and app state, so the "seen"
// flag written by one test cannot keep the tour from starting in the next.
class TestTrackerTourState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: prefsPath() needs the folder, and the app state is built on the open
    // store.
    void init()
    {
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(prefsPath()));
        _state = std::make_unique<AppState>(*_prefs, _secure);
        _state->load();
    }
    // Releases in the reverse order of init(), so the state goes before its store and the store
    // before the folder holding its file.
    void cleanup()
    {
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

    // In every row the hole is the target grown by 8 on each side: a target at 100, 100 of 800 x
    // 120 gives a hole at 92, 92 of 816 x 136.
    void cardPlacement_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QRectF>("hole");
        QTest::addColumn<QPointF>("cardTopLeft");
        QTest::addColumn<double>("cardWidth");
        const QSizeF big(1000, 800);
        // Step 0 keeps its card low in the window, at 562, although the hole already ends at 228.
        QTest::newRow("step 0 near the bottom") << 0 << QRectF(100, 100, 800, 120) << big
                                                << QRectF(92, 92, 816, 136) << QPointF(285, 562) << 430.0;
        // The card starts 16 below the hole: 96 + 16 = 112. Centred on the target it would run
        // past the right edge, so its left is held at 1000 - 430 - 16 = 554.
        QTest::newRow("room below: under the hole") << 1 << QRectF(900, 40, 48, 48) << big
                                                    << QRectF(892, 32, 64, 64) << QPointF(554, 112) << 430.0;
        // Only 94 remain below the hole, which ends at 706, against 642 above it.
        QTest::newRow("low target, more room above: over it")
            << 3 << QRectF(300, 650, 400, 48) << big << QRectF(292, 642, 416, 64) << QPointF(285, 412) << 430.0;
        QTest::newRow("no target: hole at the origin") << 2 << QRectF() << big << QRectF(-8, -8, 16, 16)
                                                       << QPointF(16, 24) << 430.0;
        // The width stays at 280 although margins of 16 on both sides would leave only 268. The
        // left margin wins over the right one.
        QTest::newRow("narrow window: width 280") << 1 << QRectF(10, 10, 50, 50) << QSizeF(300, 800)
                                                  << QRectF(2, 2, 66, 66) << QPointF(16, 84) << 280.0;
        // Too small for the card: the lower bounds win, so the card's top-left stays inside.
        QTest::newRow("300 x 220") << 2 << QRectF(20, 150, 100, 40) << QSizeF(300, 220)
                                   << QRectF(12, 142, 116, 56) << QPointF(16, 12) << 280.0;
    }
    void cardPlacement()
    {
        QFETCH(int, step);
        QFETCH(QRectF, target);
        QFETCH(QSizeF, window);
        const TrackerCoachGeometry g = TrackerCoachGeometry::compute(step, target, window);
        QTEST(g.hole, "hole");
        QTEST(QPointF(g.cardLeft, g.cardTop), "cardTopLeft");
        QTEST(g.cardWidth, "cardWidth");
    }

    void scrollAlignment()
    {
        // 0.82 of (600 − 50) above the target; held within the list's limits.
        QCOMPARE(TrackerCoachGeometry::scrollOffset(1500, 50, 600, 3000, 0.82), 1500 - 0.82 * 550);
        // The target would be placed at 20 - 0.14 * 550 = -57, so the offset is held at 0. The
        // next case is held at the other end, 3000 - 600 = 2400.
        QCOMPARE(TrackerCoachGeometry::scrollOffset(20, 50, 600, 3000, 0.14), 0.0);
        QCOMPARE(TrackerCoachGeometry::scrollOffset(2900, 50, 600, 3000, 0.0), 2400.0);
        QCOMPARE(TrackerCoachGeometry::scrollOffset(100, 50, 600, 300, 0.5), 0.0);
        // The bounds are crossed here, which std::clamp does not allow. The low one wins, and that
        // is what keeps the card's top-left corner in a window too small for it.
        QCOMPARE(CoachGeometry::clampPreferLow(5, 12, -6), 12.0);
    }

    void holeLetsClicksThrough()
    {
        TrackerTourState tour;
        tour.layout(QRectF(100, 100, 200, 100), 1000, 800);
        QVERIFY(!tour.contains(QPointF(200, 150)));  // in the hole: to the page
        QVERIFY(tour.contains(QPointF(500, 500)));   // on the backdrop: taken
        // The hole's rectangle starts at 92, 92, so this point is within it, but the rounding
        // leaves it on the backdrop.
        QVERIFY(tour.contains(QPointF(93, 93)));     // outside the rounded corner
    }

    // Follows the handshake with the page: each step requests a scroll with its own alignment, and
    // the overlay appears only after scrollFinished() reports back. It appears a little later
    // rather than at once, hence QTRY_VERIFY.
    void stepsThenSkipMarksSeen()
    {
        BabyTrackerScreenState screen;
        screen.setAppState(_state.get());
        TrackerTourState *tour = screen.tour();
        QSignalSpy scroll(tour, &TrackerTourState::scrollRequested);
        tour->maybeStart();
        QVERIFY(tour->started());
        QCOMPARE(tour->step(), 0);
        QCOMPARE(scroll.size(), 1);
        QCOMPARE(scroll.first().at(1).toDouble(), 0.14);
        QVERIFY(!tour->overlayShown());
        tour->scrollFinished();
        QTRY_VERIFY(tour->overlayShown());
        QCOMPARE(tour->counter(), "1 / 4");

        tour->next();
        QCOMPARE(tour->step(), 1);
        QCOMPARE(scroll.last().at(1).toDouble(), 0.12);
        tour->maybeStart(); // once per screen
        QCOMPARE(tour->step(), 1);
        tour->scrollFinished();
        QTRY_VERIFY(tour->overlayShown());
        tour->finish();
        QCOMPARE(tour->step(), -1);
        QVERIFY(!tour->overlayShown());
        QVERIFY(_state->trackerHelpSeen());
        // Opens the file again, which proves that the flag reached the disk and not only the app
        // state.
        QCOMPARE(PreferenceStore::open(prefsPath()).getBool("trackerHelpSeen"), std::optional<bool>(true));

        // A new screen on the same app state has its own tour, so it is the seen flag that stops
        // this one.
        BabyTrackerScreenState next;
        next.setAppState(_state.get());
        next.tour()->maybeStart();
        QVERIFY(!next.tour()->started());
    }

    void doneAfterTheLastStep()
    {
        BabyTrackerScreenState screen;
        screen.setAppState(_state.get());
        TrackerTourState *tour = screen.tour();
        tour->maybeStart();
        // Steps run from 0 to 3, and next() moves on even if the scroll of the current step has
        // not been reported as finished.
        for (int step = 1; step < 4; ++step) {
            tour->next();
            QCOMPARE(tour->step(), step);
        }
        QVERIFY(tour->lastStep());
        QCOMPARE(TrackerTourState::alignment(2), 0.22);
        QCOMPARE(TrackerTourState::alignment(3), 0.82);
        // Reaching the last step is not enough; the flag is set by the next() that leaves it.
        QVERIFY(!_state->trackerHelpSeen());
        tour->next();
        QCOMPARE(tour->step(), -1);
        QVERIFY(_state->trackerHelpSeen());
    }

    // The inner scope destroys the screen at step 1, as when the user leaves the tab. The flag
    // stays unset, so the tour can be offered again.
    void leavingMidTourMarksNothing()
    {
        {
            BabyTrackerScreenState screen;
            screen.setAppState(_state.get());
            screen.tour()->maybeStart();
            screen.tour()->next();
            screen.tour()->scrollFinished();
        }
        QVERIFY(!_state->trackerHelpSeen());
        // A hidden screen neither starts nor shows the tour.
        BabyTrackerScreenState hidden;
        hidden.setAppState(_state.get());
        hidden.tour()->setScreenShown(false);
        hidden.tour()->maybeStart();
        QVERIFY(!hidden.tour()->started());
        BabyTrackerScreenState again;
        again.setAppState(_state.get());
        again.tour()->maybeStart();
        QVERIFY(again.tour()->started());
        // Hiding the screen after the start also counts: a scroll that ends afterwards must not
        // bring up the overlay.
        again.tour()->setScreenShown(false);
        again.tour()->scrollFinished();
        QVERIFY(!again.tour()->overlayShown());
    }

private:
    QString prefsPath() const { return _folders->path(QStringLiteral("p.json")); }

    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    // Held in memory and not renewed by init(), so this one object serves all tests. It is
    // declared before the state that uses it and therefore outlives it.
    MemorySecureStore _secure;
    std::unique_ptr<AppState> _state;
};

// Needs no display, but still provides the application object and event loop that the QTRY checks
// wait on.
QTEST_GUILESS_MAIN(TestTrackerTourState)
#include "tst_tracker_tour_state.moc"
