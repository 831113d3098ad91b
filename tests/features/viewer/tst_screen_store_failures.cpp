// Every screen action that stores a change, run while the installation's preference file cannot be written (it is
// replaced by a folder, as a full or read-only disk refuses it): the app goes on, the page says the change could not
// be saved, the stored state is as it was, and what the parent asked of the camera still happens.
#include <functional>

#include <QDir>
#include <QtTest>

#include "core/app_localizations.h"
#include "features/streaming/settings/station_image_settings.h"
#include "features/viewer/sheets/lullaby_sheet_state.h"
#include "features/viewer/sheets/night_light_sheet_state.h"
#include "features/viewer/sheets/video_sheet_state.h"
#include "features/viewer/watch/watch_display_state.h"
#include "platform/media/media_runtime.h"
#include "services/audio/monitor_audio_service.h"
#include "viewer_test_fixture.h"

namespace {

const QString kVideoId = QStringLiteral("dQw4w9WgXcQ");

/// Every later write of the installation's preference file fails.
bool makeStoreFail()
{
    const QString prefs = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("preferences.json"));
    return QFile::remove(prefs) && QDir().mkdir(prefs);
}

QString settingFailure()
{
    return AppLocalizations(QStringLiteral("en")).t(QStringLiteral("settingsSaveFailed"));
}

/// One of the page's notes says that the change could not be saved (the camera's test tone may raise alerts of
/// its own, whose notes come between).
bool saidNotSaved(const QStringList &said)
{
    for (const QString &text : said) {
        if (text.startsWith(settingFailure()))
            return true;
    }
    return false;
}

/// The viewer of a saved camera, connected to a test carrier that keeps what the viewer sends.
struct ViewerScene
{
    ViewerInstallation viewer;
    TestCarrier carrier;
    std::unique_ptr<ViewerScreenState> state;
    QStringList said; ///< the page's snack bars and hints

    ViewerScene()
    {
        state = viewer.open(viewer.save({ .name = "Nursery",
            .streamId = "s-1",
            .code = "123456",
            .serverWs = carrier.wsUrl(),
            .serverHttp = carrier.httpUrl(),
            .connectionMethod = "local" }));
    }
    ~ViewerScene() { state->dispose(); }
    bool sent(const char *command) const
    {
        for (const Json &frame : carrier.frames) {
            if (frame.value("type", "") == "monitor-command" && frame.value("command", "") == command)
                return true;
        }
        return false;
    }
    AppState &appState() { return viewer.appState(); }
};

/// The camera station on the test source, LAN route off.
struct CameraScene
{
    CameraInstallation camera { QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
        QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()) };
    std::unique_ptr<StreamScreenState> state;
    QStringList said;

    CameraScene()
    {
        camera.setSettings({ .cloudStreaming = false, .localNetworkStreaming = false });
        state = std::make_unique<StreamScreenState>(*camera.appState);
        state->setTiming(fastTiming());
        QObject::connect(
            state.get(), &StreamScreenState::snackBarRequested, [this](const QString &text) { said.append(text); });
    }
    ~CameraScene() { state->dispose(); }
    AppState &appState() { return *camera.appState; }
};

using ViewerAction = std::function<void(ViewerScene &)>;
using CameraAction = std::function<void(CameraScene &)>;

} // namespace

Q_DECLARE_METATYPE(ViewerAction)
Q_DECLARE_METATYPE(CameraAction)

class TestScreenStoreFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaRuntime::requestTestSource(true); }

    void viewerActions_data()
    {
        QTest::addColumn<ViewerAction>("act");
        QTest::addColumn<ViewerAction>("stillDone");

        QTest::newRow("night light on") << ViewerAction([](ViewerScene &scene) {
            auto *sheet = new NightLightSheetState(scene.state.get());
            QObject::connect(
                sheet, &NightLightSheetState::storeFailed, [&scene](const QString &t) { scene.said << t; });
            sheet->setScreenState(scene.state.get());
            sheet->load();
            sheet->setColor(QColor(0xFF, 0xA5, 0x00));
            sheet->turnOn();
        }) << ViewerAction([](ViewerScene &scene) {
            QTRY_VERIFY(scene.sent("night_light"));
            QVERIFY(scene.state->cameraStatus().nightLightActive);
        });
        QTest::newRow("lullaby played") << ViewerAction([](ViewerScene &scene) {
            auto *sheet = new LullabySheetState(scene.state.get());
            QObject::connect(sheet, &LullabySheetState::storeFailed, [&scene](const QString &t) { scene.said << t; });
            sheet->setScreenState(scene.state.get());
            sheet->load();
            sheet->setVolume(0.3);
            sheet->play();
        }) << ViewerAction([](ViewerScene &scene) { QTRY_VERIFY(scene.sent("lullaby:default_lullaby")); });
        QTest::newRow("video played") << ViewerAction([](ViewerScene &scene) {
            auto *sheet = new VideoSheetState(scene.state.get());
            QObject::connect(sheet, &VideoSheetState::storeFailed, [&scene](const QString &t) { scene.said << t; });
            sheet->setScreenState(scene.state.get());
            sheet->load();
            sheet->play(QStringLiteral("https://www.youtube.com/watch?v=") + kVideoId);
        }) << ViewerAction([](ViewerScene &scene) { QTRY_VERIFY(scene.sent("play_video")); });
        QTest::newRow("watch display mode") << ViewerAction([](ViewerScene &scene) {
            WatchDisplayState *watch = scene.state->watchDisplay();
            const QString before = watch->displayMode();
            watch->cycleDisplayMode();
            scene.said << watch->hint();
            QCOMPARE(watch->displayMode(), before);
        }) << ViewerAction([](ViewerScene &) {});
    }

    void viewerActions()
    {
        QFETCH(ViewerAction, act);
        QFETCH(ViewerAction, stillDone);
        ViewerScene scene;
        scene.state->initState();
        scene.state->handleFirstFrame();
        QTRY_VERIFY(scene.carrier.types().contains("register"));
        const QString stored = dumpJson(scene.appState().monitorSettings().toJson());
        QVERIFY(makeStoreFail());

        act(scene);
        QTRY_VERIFY2(saidNotSaved(scene.said), qPrintable(scene.said.join(QStringLiteral(" | "))));
        QCOMPARE(dumpJson(scene.appState().monitorSettings().toJson()), stored);
        stillDone(scene);
        QVERIFY(scene.state->isOpen());
    }

    void cameraActions_data()
    {
        QTest::addColumn<CameraAction>("act");
        QTest::addColumn<CameraAction>("stillDone");

        // Switches that cannot be stored change no route: the LAN server stays off.
        QTest::newRow("route switches") << CameraAction([](CameraScene &scene) {
            scene.state->_setConnectionModes(false, false, false, true);
        }) << CameraAction([](CameraScene &scene) {
            QVERIFY(!scene.state->lanServerInfo());
            QVERIFY(!scene.appState().monitorSettings().localNetworkStreaming());
        });
        // A viewer's image settings are in force for this run, though not stored.
        QTest::newRow("a viewer's image settings") << CameraAction([](CameraScene &scene) {
            scene.state->_applyMonitorCommand(QStringLiteral("stream_settings"), Json { { "brightness", 1.3 } });
        }) << CameraAction([](CameraScene &scene) {
            QCOMPARE(scene.state->imageSettings()->settings().brightness(), 1.3);
        });
        // A viewer's lullaby still plays.
        QTest::newRow("a viewer's lullaby") << CameraAction([](CameraScene &scene) {
            scene.state->_applyMonitorCommand(QStringLiteral("lullaby"), Json { { "volume", 0.3 } });
        }) << CameraAction([](CameraScene &scene) { QTRY_VERIFY(scene.state->monitorAudio()->lullabyPlaying()); });
    }

    void cameraActions()
    {
        QFETCH(CameraAction, act);
        QFETCH(CameraAction, stillDone);
        CameraScene scene;
        QSignalSpy finished(scene.state.get(), &StreamScreenState::startFinished);
        scene.state->initState();
        QVERIFY(finished.wait(kTestWaitBackstopMs) || !finished.isEmpty());
        const QString stored = dumpJson(scene.appState().monitorSettings().toJson());
        scene.said.clear();
        QVERIFY(makeStoreFail());

        act(scene);
        QTRY_VERIFY2(saidNotSaved(scene.said), qPrintable(scene.said.join(QStringLiteral(" | "))));
        QCOMPARE(dumpJson(scene.appState().monitorSettings().toJson()), stored);
        stillDone(scene);
    }
};

QTEST_MAIN(TestScreenStoreFailures)
#include "tst_screen_store_failures.moc"
