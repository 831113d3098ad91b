// The viewer screen draws only what changes, on a real X display (xvfb), watching the camera station's process on a
// test LAN host: while the camera is live the window draws about one frame per decoded video frame and clock tick,
// and once the camera's frames stop (its process halted, its connection left open) the window goes quiet, its clock
// standing at the time last seen.
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "camera_station.h"
#include "features/startup/app_shell.h"
#include "support/temp_app_folders.h"
#include "support/test_lan.h"
#include "support/window_frames.h"
#include "viewer_media_fixture.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

constexpr quint16 kLanPort = 18823;
// Clock ticks the live count runs over, and those a quiet window must stay quiet for.
constexpr int kLiveTicks = 20;
constexpr int kSettledTicks = 10;
constexpr int kWatchedTicks = 20;
// Frames beyond one a video frame and one a tick: a status, a quality sample, the sheet's meters.
constexpr int kLiveSlack = 10;

} // namespace

class TestViewerIdleView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsWhatChangesOnly()
    {
        TestLan lan(1);
        QVERIFY2(lan.isUp(), qPrintable(lan.error()));
        QVERIFY(!lan.joinTestNamespace().isEmpty());
        TempAppFolders cameraFolders;
        CameraStation camera(lan, { .showTimeOverlay = true, .requireViewerApproval = false, .cloudStreaming = false,
                                      .localNetworkStreaming = true, .localNetworkPort = kLanPort });
        QVERIFY(camera.openKeychain());
        QVERIFY(camera.start());

        ViewerInstallation viewer;
        AppShell shell(viewer.appState(), QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(&shell);
        const StreamHistoryItem item = viewer.save(camera.savedOnLan(kLanPort));
        std::unique_ptr<ViewerScreenState> state = viewer.open(item, QSizeF(420, 760));
        auto dispose = qScopeGuard([&state] { state->dispose(); });

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                          "ApplicationWindow { id: w; visible: true; color: 'black'\n"
                          "  property ViewerScreenState screenState\n"
                          "  ViewerScreen { anchors.fill: parent; screenState: w.screenState } }",
            QUrl());
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        state->initState();
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            { { "screenState", QVariant::fromValue(state.get()) }, { "width", 420 }, { "height", 760 } }));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window && QTest::qWaitForWindowExposed(window));

        const FrameMark opened(*state);
        QTRY_VERIFY(showsLivePicture(*state, opened));
        QTRY_VERIFY(state->cameraStatus().streamTimeMillis.has_value());

        // Live: the window follows the video and the clock, not the display's refresh.
        FrameCounter counter(window);
        counter.countTicksOf(state.get(), &ViewerScreenState::clockTicked);
        const int framesAtStart = counter.framesOfItsOwn();
        const quint64 decodedAtStart = framesOf(*state);
        const int ticksAtStart = counter.ticks();
        QTRY_VERIFY_WITH_TIMEOUT(counter.ticks() >= ticksAtStart + kLiveTicks, kUiWaitMs);
        const int drawn = counter.framesOfItsOwn() - framesAtStart;
        const int decoded = int(framesOf(*state) - decodedAtStart);
        const int ticks = counter.ticks() - ticksAtStart;
        QVERIFY2(decoded > 0, "no video frame while the camera was live");
        QVERIFY2(drawn <= decoded + ticks + kLiveSlack,
            qPrintable(QStringLiteral("%1 frames drawn for %2 decoded in %3 ticks").arg(drawn).arg(decoded).arg(ticks)));

        // The camera's frames stop: once the screen has said so, nothing more is drawn (its clock stands too).
        camera.setHalted(true);
        QTRY_VERIFY_WITH_TIMEOUT(!state->notLiveText().isEmpty(), kUiWaitMs);
        FrameCounter stopped(window, ViewerInstallation::fastViewerTiming().clockIntervalMs); // the clock stands
        QVERIFY2(stopped.waitQuietFor(kSettledTicks), "the viewer keeps drawing on a stopped camera");
        const int framesAtRest = stopped.framesOfItsOwn();
        const int ticksAtRest = stopped.ticks();
        QTRY_VERIFY_WITH_TIMEOUT(stopped.ticks() >= ticksAtRest + kWatchedTicks, kUiWaitMs);
        QCOMPARE_LE(stopped.framesOfItsOwn(), framesAtRest);
    }
};

QTEST_MAIN(TestViewerIdleView)
#include "tst_viewer_idle_view.moc"
