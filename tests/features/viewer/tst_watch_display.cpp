// The compact watch layout's state on a viewer screen: when it applies, what its picture shows, the display mode
// stored with its hint, the listening button's path, and its keep-awake hold against a stub screen saver on a
// private bus.
#include <QDBusConnection>
#include <QDBusContext>
#include <QtTest>

#include "features/viewer/watch/watch_display_state.h"
#include "platform/keep_awake_lock.h"
#include "support/private_bus.h"
#include "viewer_test_fixture.h"

namespace {

using Picture = WatchDisplayState::Picture;

/// A screen saver that grants cookies 7, 8, ... and notes every call.
class ScreenSaverStub : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    int inhibits = 0;
    QList<uint> unInhibits;

public Q_SLOTS:
    Q_SCRIPTABLE uint Inhibit(const QString &, const QString &) { return 7 + inhibits++; }
    Q_SCRIPTABLE void UnInhibit(uint cookie) { unInhibits.append(cookie); }
};

/// A session bus of the test's own with the stub on it, and no system bus (logind is skipped then).
struct Desktop
{
    Desktop()
    {
        QDBusConnection connection = bus.connect();
        up = bus.isUp() && connection.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                 QDBusConnection::ExportScriptableSlots)
            && connection.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    std::shared_ptr<KeepAwakeLock> lock()
    {
        return std::make_shared<KeepAwakeLock>(
            QStringLiteral("watch"), bus.connect(), QDBusConnection(QStringLiteral("no-system-bus")));
    }
    ScreenSaverStub screenSaver;
    PrivateBus bus;
    bool up = false;
};

StreamHistoryItem::Fields camera()
{
    return { .name = "Nursery", .streamId = "stream-1", .code = "123456",
        .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()), .connectionMethod = "cloud" };
}

} // namespace

Q_DECLARE_METATYPE(Picture)

class TestWatchDisplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layoutTest_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<bool>("watch");
        QTest::newRow("300x400") << QSizeF(300, 400) << true;
        QTest::newRow("400x300, turned") << QSizeF(400, 300) << true;
        QTest::newRow("320x420, the limits") << QSizeF(320, 420) << true;
        QTest::newRow("250x250") << QSizeF(250, 250) << true;
        QTest::newRow("300x430") << QSizeF(300, 430) << false;
        QTest::newRow("330x400") << QSizeF(330, 400) << false;
        QTest::newRow("not yet known") << QSizeF() << false;
    }
    void layoutTest()
    {
        QFETCH(QSizeF, window);
        QFETCH(bool, watch);
        QCOMPARE(WatchDisplayState::isWatchLayout(window), watch);
    }

    void picture_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("stillFrame");
        QTest::addColumn<bool>("firstFrameRendered");
        QTest::addColumn<bool>("video");
        QTest::addColumn<Picture>("picture");
        QTest::newRow("meters only: the gradient") << "metersOnly" << true << false << true << Picture::Gradient;
        QTest::newRow("a still frame before the first video frame")
            << "videoAndMeters" << true << false << true << Picture::StillFrame;
        QTest::newRow("video drawn: the video wins") << "videoOnly" << true << true << true << Picture::Video;
        QTest::newRow("nothing yet") << "videoAndMeters" << false << false << false << Picture::Connecting;
        QTest::newRow("video not drawn yet, no still") << "videoAndMeters" << false << false << true << Picture::Video;
    }
    void picture()
    {
        QFETCH(QString, mode);
        QFETCH(bool, stillFrame);
        QFETCH(bool, firstFrameRendered);
        QFETCH(bool, video);
        QFETCH(Picture, picture);
        QCOMPARE(WatchDisplayState::pictureFor(mode, stillFrame, firstFrameRendered, video), picture);
    }

    void rowColours()
    {
        const QColor red(0xFF, 0x6B, 0x5F);
        const QColor green(0x32, 0xD5, 0x8E);
        QCOMPARE(WatchDisplayState::rowColor(0.5, 0.5), red); // at the threshold
        QCOMPARE(WatchDisplayState::rowColor(0.49, 0.5), green);
        QCOMPARE(WatchDisplayState::rowColor(1.7, 1.0), red); // clamped to 1
        QCOMPARE(WatchDisplayState::rowColor(-0.2, 0.0), red);
    }

    // Three taps go round the modes, each stored and hinted; a tap within the hint's time restarts it.
    void modeCycle()
    {
        ViewerInstallation viewer;
        auto state = open(viewer);
        WatchDisplayState &watch = *state->watchDisplay();
        QCOMPARE(watch.displayMode(), QStringLiteral("videoAndMeters"));
        QCOMPARE(watch.displayModeIcon(), QStringLiteral("dashboard"));
        const QList<std::pair<QString, QString>> expected { { "metersOnly", "watchMetersOnly" },
            { "videoOnly", "watchVideoOnly" }, { "videoAndMeters", "watchVideoAndMeters" } };
        for (const auto &[mode, hintKey] : expected) {
            watch.cycleDisplayMode();
            QCOMPARE(viewer.appState().monitorSettings().watchDisplayMode(), mode);
            QCOMPARE(watch.hint(), english(hintKey.toLatin1().constData()));
        }
        QCOMPARE(watch.showMeters(), true);
        watch.cycleDisplayMode();
        QCOMPARE(watch.displayModeIcon(), QStringLiteral("monitor_heart"));
        QCOMPARE(watch.picture(), Picture::Gradient);
        watch.cycleDisplayMode();
        QCOMPARE(watch.showMeters(), false); // video only

        // The hint lives for its time from the latest tap.
        watch.setHintMs(600);
        QElapsedTimer sinceLast;
        watch.cycleDisplayMode();
        QTest::qWait(300); // a second tap within the hint's time
        watch.cycleDisplayMode();
        sinceLast.start();
        QCOMPARE(watch.hint(), english("watchMetersOnly"));
        QTRY_VERIFY(watch.hint().isEmpty());
        QVERIFY(sinceLast.elapsed() >= 550);
        state->dispose();
    }

    // The listening button flips this device's listening, then hints its new state; for a custom server's camera
    // too, whose camera controls are not available (listening is not one of them).
    void listenButton_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("cloud") << "cloud";
        QTest::newRow("custom server") << "custom";
    }
    void listenButton()
    {
        QFETCH(QString, method);
        ViewerInstallation viewer;
        StreamHistoryItem::Fields fields = camera();
        fields.connectionMethod = method;
        fields.serverHttp = QStringLiteral("http://127.0.0.1:%1/play").arg(closedPort());
        auto state = viewer.open(viewer.save(fields));
        state->setHooks({ .initNotifications = [] {} });
        state->initState();
        QSignalSpy mediaOnly(state.get(), &ViewerScreenState::customMediaOnlyDialogRequested);
        WatchDisplayState &watch = *state->watchDisplay();
        QVERIFY(watch.listening());
        watch.tapListen();
        QCOMPARE(mediaOnly.size(), 0);
        QVERIFY(!watch.listening());
        QCOMPARE(watch.hint(), QStringLiteral("Off"));
        watch.tapListen();
        QCOMPARE(watch.hint(), english("listen"));
        state->dispose();
    }

    // One Inhibit on entering the layout, one UnInhibit at close; never with the setting off, and switching it
    // on while the layout is shown takes the lock at once.
    void keepAwake_data()
    {
        QTest::addColumn<bool>("keepAwake");
        QTest::newRow("setting on") << true;
        QTest::newRow("setting off, then on") << false;
    }
    void keepAwake()
    {
        QFETCH(bool, keepAwake);
        Desktop desktop;
        QVERIFY(desktop.up);
        ViewerInstallation viewer;
        viewer.appState().saveMonitorSettings(
            viewer.appState().monitorSettings().copyWith({ .watchKeepScreenAwake = keepAwake }));
        auto state = open(viewer);
        WatchDisplayState &watch = *state->watchDisplay();
        const std::shared_ptr<KeepAwakeLock> lock = desktop.lock();
        watch.setKeepAwake(lock);

        watch.setWindowSize(QSizeF(800, 600));
        QVERIFY(!watch.wakelockOn());
        watch.setWindowSize(QSizeF(300, 400));
        QCOMPARE(watch.wakelockOn(), keepAwake);
        watch.setWindowSize(QSizeF(300, 380)); // still the layout: no second hold
        state->_enterPipMode(); // picture-in-picture keeps the hold in step too (this desktop refuses it)
        if (!keepAwake) {
            // A hold taken before would show as a second Inhibit below: the lock's calls arrive in order.
            viewer.appState().saveMonitorSettings(
                viewer.appState().monitorSettings().copyWith({ .watchKeepScreenAwake = true }));
            QVERIFY(watch.wakelockOn());
        }
        QTRY_COMPARE(desktop.screenSaver.inhibits, 1);
        QTRY_VERIFY(lock->holdsScreenSaver());
        QVERIFY(desktop.screenSaver.unInhibits.isEmpty());
        state->dispose();
        QVERIFY(!watch.wakelockOn());
        QTRY_COMPARE(desktop.screenSaver.unInhibits, QList<uint> { 7 });
        QCOMPARE(desktop.screenSaver.inhibits, 1);
    }

private:
    std::unique_ptr<ViewerScreenState> open(ViewerInstallation &viewer)
    {
        auto state = viewer.open(viewer.save(camera()));
        state->setHooks({ .initNotifications = [] {} });
        state->initState();
        return state;
    }
};

QTEST_MAIN(TestWatchDisplay)
#include "tst_watch_display.moc"
