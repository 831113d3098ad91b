// The home screen left alone draws nothing: in the whole root view on a real X display (xvfb), the decorative
// loops (the start panel's bobbing accents, the sleeping baby of an empty camera list) run while someone is at the
// window, come to rest a while after the last input, and then the window renders no frame until something changes;
// a pointer move starts them again. A hidden home (a page over it, a hidden window) runs none.
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "core/app_state.h"
#include "home_view_fixture.h"
#include "shared/widgets/decorative_motion.h"
#include "support/window_frames.h"
#include "support/test_paths.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

namespace {

// Short, so that the test sees the loops come to rest; the app's own is half a minute.
constexpr int kRestAfterMs = 800;
// Ticks without a frame that count as the window having settled, and the ticks the assertion then watches.
constexpr int kSettledTicks = 10;
constexpr int kWatchedTicks = 20;

} // namespace

class TestHomeIdleView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        _app.reset();
        _app.prefs().setBool(QStringLiteral("onboardingSeen"), true);
        // The first-run coach and the review prompt would cover the home.
        _app.prefs().setInt(QStringLiteral("homeCoachVersionSeen"), 2);
        _app.prefs().setBool(QStringLiteral("reviewPromptShown"), true);
        DecorativeMotion::instance()->setRestAfterMs(kRestAfterMs);
    }
    void cleanup()
    {
        _app.stop();
        DecorativeMotion::instance()->setRestAfterMs(DecorativeMotion::kDefaultRestAfterMs);
    }

    void homeLeftAloneDrawsNothing_data()
    {
        QTest::addColumn<bool>("savedCamera");
        QTest::newRow("empty list: the sleeping baby") << false;
        QTest::newRow("one saved camera") << true;
    }
    void homeLeftAloneDrawsNothing()
    {
        QFETCH(bool, savedCamera);
        if (savedCamera) {
            AppState seed(_app.prefs(), _app.secure());
            seed.load();
            seed.saveHistory(StreamHistoryItem({ .name = "Nursery", .streamId = "s-1", .code = "123456",
                .serverWs = QStringLiteral("ws://127.0.0.1:9/ws"), .serverHttp = QStringLiteral("http://127.0.0.1:9"),
                .connectionMethod = "local" }));
        }
        _app.start();
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(_app.item("startPanel"));
        QVERIFY(_app.item("featureTourButton")->isVisible()); // the accents are on screen
        QCOMPARE(_app.item("sleepingBaby") != nullptr && _app.item("sleepingBaby")->isVisible(), !savedCamera);
        FrameCounter counter(_app.window());

        // Someone at the window: the loops run, frame after frame. While frames are counted the rest comes no
        // sooner than the wait's end: a loaded machine may draw fewer than five within this test's short rest time.
        DecorativeMotion::instance()->setRestAfterMs(kUiWaitMs);
        DecorativeMotion::instance()->wake();
        const int framesWhenWoken = counter.frames();
        QTRY_VERIFY_WITH_TIMEOUT(DecorativeMotion::instance()->running() && counter.frames() >= framesWhenWoken + 5,
            kUiWaitMs);

        // Left alone: the loops end their swing and rest, and from then on nothing is drawn.
        DecorativeMotion::instance()->setRestAfterMs(kRestAfterMs);
        DecorativeMotion::instance()->wake(); // the last "input": the short rest time counts from here
        QTRY_VERIFY_WITH_TIMEOUT(!DecorativeMotion::instance()->running(), kUiWaitMs);
        QVERIFY2(counter.waitQuietFor(kSettledTicks), "the home keeps drawing after its loops came to rest");
        const int framesAtRest = counter.framesOfItsOwn();
        const int ticksAtRest = counter.ticks();
        QTRY_VERIFY_WITH_TIMEOUT(counter.ticks() >= ticksAtRest + kWatchedTicks, kUiWaitMs);
        QCOMPARE_LE(counter.framesOfItsOwn(), framesAtRest);

        // A pointer move over the window starts them again (two: a move to where the pointer already is is none).
        DecorativeMotion::instance()->setRestAfterMs(kUiWaitMs); // as above, while the frames are counted
        const QPoint middle(_app.window()->width() / 2, _app.window()->height() / 2);
        QTest::mouseMove(_app.window(), middle);
        QTest::mouseMove(_app.window(), middle + QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(DecorativeMotion::instance()->running() && counter.framesOfItsOwn() >= framesAtRest + 5,
            kUiWaitMs);
    }

    // (Minimising needs a window manager, which the suite's display has not; a hidden window is not exposed
    // either, which is what the loops follow.)
    void hiddenWindowStopsTheLoops()
    {
        _app.start();
        QVERIFY(!QTest::currentTestFailed());
        DecorativeMotion::instance()->setRestAfterMs(DecorativeMotion::kDefaultRestAfterMs);
        DecorativeMotion::instance()->wake();
        QVERIFY(DecorativeMotion::instance()->running());
        _app.window()->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!DecorativeMotion::instance()->running(), kUiWaitMs);
        _app.window()->show();
        QTRY_VERIFY_WITH_TIMEOUT(DecorativeMotion::instance()->running(), kUiWaitMs);
    }

    // A page pushed over the home (the settings here, a viewer the same) hides it: its loops stop even while
    // someone is at the window, and the page above is drawn only when it changes.
    void homeUnderAPageDrawsNothing()
    {
        _app.start();
        QVERIFY(!QTest::currentTestFailed());
        DecorativeMotion::instance()->setRestAfterMs(DecorativeMotion::kDefaultRestAfterMs);
        DecorativeMotion::instance()->wake();
        _app.click("settingsButton");
        QTRY_COMPARE(_app.navigation()->property("depth").toInt(), 2);
        QTRY_VERIFY(!_app.navigation()->property("busy").toBool());
        QTRY_VERIFY(!_app.item("startPanel")->isVisible());
        FrameCounter counter(_app.window());
        QVERIFY2(counter.waitQuietFor(kSettledTicks), "the window keeps drawing for the home under the page");
        const int framesAtRest = counter.framesOfItsOwn();
        const int ticksAtRest = counter.ticks();
        QTRY_VERIFY_WITH_TIMEOUT(counter.ticks() >= ticksAtRest + kWatchedTicks, kUiWaitMs);
        QCOMPARE_LE(counter.framesOfItsOwn(), framesAtRest);
        QVERIFY(DecorativeMotion::instance()->running()); // it was the hidden home, not the rest, that stopped them
    }

private:
    HomeViewFixture _app { testScreenshotDir() };
};

QTEST_MAIN(TestHomeIdleView)
#include "tst_home_idle_view.moc"
