// The README's run command on a fresh profile with one saved "local" camera, and the headless camera station
// (velmora-camera --test-source) on a profile of its own beside it: a click on the saved camera on the home screen
// opens the viewer, which shows the camera's picture; after Back a LAN test viewer's next status counts one viewer
// fewer. The test shares the X display with the app (no window manager: the window sits at the top-left corner)
// and clicks through the XTest extension.
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include "core/app_state.h"
#include "platform/keychain_secure_store.h"
#include "platform/preference_store.h"
#include "services/signaling/signaling_client.h"
#include "support/qml_warnings.h"
#include "support/screen_clicks.h"
#include "support/temp_app_folders.h"
#include "support/window_frames.h"
#include "support/test_paths.h"

namespace {

QImage shootScreen(const QString &name)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(0, 0, 420, 760);
    QDir().mkpath(testScreenshotDir());
    screen.save(testScreenshotPath(QStringLiteral("%1.png")).arg(name));
    return screen;
}

// The centre of the near-white pixels of `region` (the test ball), if any.
std::optional<QPointF> ballCentre(const QImage &image, const QRect &region)
{
    qint64 sumX = 0;
    qint64 sumY = 0;
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() > 200 && colour.blue() > 200) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count < 10)
        return std::nullopt;
    return QPointF(double(sumX) / count, double(sumY) / count);
}

bool ip(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
}

} // namespace

class TestViewerFromApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savedCameraOpensItsViewer()
    {
        // A private address of this namespace for both ends' ICE (libnice skips loopback), removed at the end.
        ip({ "link", "del", "velmview0" });
        QVERIFY(ip({ "link", "add", "velmview0", "type", "veth", "peer", "name", "velmview1" }));
        auto removeLink = qScopeGuard([] { ip({ "link", "del", "velmview0" }); });
        QVERIFY(ip({ "addr", "add", "10.231.8.1/24", "dev", "velmview0" }));
        QVERIFY(ip({ "link", "set", "velmview0", "up" }));
        QVERIFY(ip({ "link", "set", "velmview1", "up" }));

        // The camera's own installation: the LAN route alone, no approval.
        const quint16 port = 18797;
        TempAppFolders cameraFolders;
        const QProcessEnvironment cameraEnv = QProcessEnvironment::systemEnvironment();
        QString streamId;
        QString code;
        {
            PreferenceStore prefs = PreferenceStore::open(PreferenceStore::defaultFilePath());
            KeychainSecureStore secure;
            AppState state(prefs, secure);
            state.load();
            state.saveMonitorSettings(state.monitorSettings().copyWith(
                { .requireViewerApproval = false, .cloudStreaming = false, .localNetworkStreaming = true,
                    .localNetworkPort = port }));
            streamId = state.sourceStreamId();
            code = state.sourcePairingCode();
        }
        QProcess camera;
        QProcessEnvironment env = cameraEnv;
        env.insert(QStringLiteral("VELMORA_AUDIO_SINK"), QStringLiteral("fakesink"));
        camera.setProcessEnvironment(env);
        camera.setProcessChannelMode(QProcess::MergedChannels);
        camera.start(buildPath(QStringLiteral("bin/velmora-camera")), { QStringLiteral("--test-source") });
        QVERIFY(camera.waitForStarted());
        auto stopCamera = qScopeGuard([&camera] { stop(camera); });
        QByteArray cameraOutput;
        QTRY_VERIFY((cameraOutput += camera.readAll()).contains("LAN viewer link"));

        // The viewer's installation, as a user left it: past the onboarding, with the camera saved.
        TempAppFolders viewerFolders; // the app inherits these fresh HOME and XDG folders
        {
            PreferenceStore prefs = PreferenceStore::open(PreferenceStore::defaultFilePath());
            KeychainSecureStore secure;
            AppState state(prefs, secure);
            state.load();
            state.completeOnboarding();
            // The first-run coach and the review prompt would cover the home this test clicks.
            state.markHomeCoachSeen();
            state.markReviewPromptShown();
            state.saveHistory(StreamHistoryItem({ .name = "Nursery", .streamId = streamId, .code = code,
                .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(port),
                .serverHttp = QStringLiteral("http://127.0.0.1:%1").arg(port),
                .lastConnected = Timestamp::fromMicrosecondsSinceEpoch(1'600'000'000'000'000, true),
                .connectionMethod = "local" }));
        }

        // A test viewer on the camera's LAN server, which reads the viewer count of every status.
        SignalingClient lanViewer(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port), QStringLiteral("lan-test-viewer"));
        std::optional<int> lastCount;
        QObject::connect(&lanViewer, &SignalingClient::eventReceived, [&lastCount](const Json &event) {
            if (event.value("type", "") == "status" && event.contains("viewers")
                && event["viewers"].is_number_integer())
                lastCount = event["viewers"].get<int>();
        });
        lanViewer.connect(code, Json { { "deviceName", "Test viewer" } }, QStringLiteral("viewer"), streamId);
        QTRY_COMPARE(lastCount, std::optional(1));

        QProcess app;
        QProcessEnvironment appEnv = QProcessEnvironment::systemEnvironment();
        appEnv.insert(QStringLiteral("VELMORA_BUILD_DIR"), buildPath());
        appEnv.insert(QStringLiteral("VELMORA_AUDIO_SINK"), QStringLiteral("fakesink"));
        appEnv.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.features.info=true"));
        printMessageTypes(appEnv);
        app.setProcessEnvironment(appEnv);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(sourcePath(QStringLiteral("scripts/run.sh")));
        QVERIFY(app.waitForStarted());
        auto stopApp = qScopeGuard([&app] { stop(app); });
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += app.readAll()).contains("first frame shown"), 60000);

        // The home screen: the saved camera is the first row of the list right under the start panel (its filled
        // start button, the panel's 20-pixel margin, then the middle of the row).
        QTest::qWait(2500); // the intro's 1.2 s and its fade, as the camera's run from the app waits
        std::optional<Block> start;
        QTRY_VERIFY((start = topBlockOf(shootScreen(QStringLiteral("app-home-saved-camera")), QColor(0x006A60))));
        QVERIFY(clickOnScreen(start->centre.x(), start->bottom + 60));

        // The viewer's picture: once the first video frame is rendered (the connecting view lights pixels of its
        // own), the test ball is drawn in the fitted picture above the controls sheet.
        QTRY_VERIFY2((output += app.readAll()).contains("viewer shows the camera's picture"), output.constData());
        const QRect picture(0, 120, 420, int(760 * 0.62) - 130);
        QImage shot;
        QTRY_VERIFY2((shot = shootScreen(QStringLiteral("app-viewer-live")),
                         shot.pixelColor(210, 10) == QColor(Qt::black) && litPixels(shot, picture) > 20),
            (output += app.readAll()).constData());
        QTRY_COMPARE(lastCount, std::optional(2));
        const QImage live = shootScreen(QStringLiteral("app-viewer-live"));
        QCOMPARE(live.pixelColor(210, 10), QColor(Qt::black)); // the black app bar
        // Live, not a still: the ball moves (looked for below the status pill's white text).
        const QRect ballArea = picture.adjusted(0, 20, 0, 0);
        // Both checks latch what they saw: QTRY checks its condition once more after the loop, and by then the
        // bouncing ball may have left the area looked at, or be back near where it was first seen.
        std::optional<QPointF> ball;
        QTRY_VERIFY(ball.has_value()
            || (ball = ballCentre(shootScreen(QStringLiteral("app-viewer-ball")), ballArea)).has_value());
        bool moved = false;
        QTRY_VERIFY(moved = moved || [&] {
            const std::optional<QPointF> now = ballCentre(shootScreen(QStringLiteral("app-viewer-moved")), ballArea);
            return now && (*now - *ball).manhattanLength() > 4;
        }());

        // Back (the app bar's first control) leaves the viewer: the camera counts one viewer fewer.
        QVERIFY(clickOnScreen(24, 28));
        QTRY_COMPARE(lastCount, std::optional(1));
        QTRY_VERIFY(shootScreen(QStringLiteral("app-home-after-back")).pixelColor(5, 300) != QColor(Qt::black));
        QCOMPARE(app.state(), QProcess::Running);
        QCOMPARE(camera.state(), QProcess::Running);

        // Into the viewer once more, and the app quit from there, as a parent closes the window on the picture:
        // the whole run, both ways out of a viewer included, printed no QML warning.
        const qsizetype pictures = (output += app.readAll()).count("viewer shows the camera's picture");
        QVERIFY(clickOnScreen(start->centre.x(), start->bottom + 60));
        QTRY_VERIFY((output += app.readAll()).count("viewer shows the camera's picture") > pictures);
        QTRY_COMPARE(lastCount, std::optional(2));
        QVERIFY(closeWindowTitled("Velmora"));
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        output += app.readAll();
        const QStringList warnings = qmlWarnings(output);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        lanViewer.close();
    }
};

QTEST_MAIN(TestViewerFromApp)
#include "tst_viewer_from_app.moc"
