// The README's run command with the test source: the home screen's camera button starts the camera station; the
// camera's LAN web link shows its picture in headless Chromium, and with the cloud route a viewer on another host
// watches it through the cloud stand-in the run command started. The test shares the X display with the app (no
// window manager: the window sits at the top-left corner) and clicks through the XTest extension.
#include <unistd.h>

#include <functional>

#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include "core/app_state.h"
#include "platform/keychain_secure_store.h"
#include "platform/preference_store.h"
#include "support/devtools_browser.h"
#include "support/screen_clicks.h"
#include "support/temp_app_folders.h"
#include "support/test_lan.h"
#include "support/test_paths.h"

#include <nlohmann/json.hpp>

namespace {

QImage shootScreen(const QString &name)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(0, 0, 420, 760);
    QDir().mkpath(testScreenshotDir());
    screen.save(testScreenshotPath(QStringLiteral("%1.png")).arg(name));
    return screen;
}

bool answers(const QString &url)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(kTestWaitBackstopMs))
        return false;
    return reply->error() == QNetworkReply::NoError;
}

bool ip(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

/// The pairing of the camera a seeded profile will start.
struct SeededCamera
{
    QString streamId;
    QString code;
};

/// The installation as a user left it: past the onboarding, viewers let in without asking, the routes `routes` sets;
/// with `cloud`, the server of that address, as a first run of the run command stores it.
SeededCamera seedProfile(
    const std::function<BabyMonitorSettings(const BabyMonitorSettings &)> &routes, const QString &cloud = {})
{
    if (!cloud.isEmpty()) {
        qputenv("VELMORA_API_BASE", cloud.toUtf8());
        qputenv("VELMORA_RELAY_URL", QString(cloud).replace(QStringLiteral("http://"), QStringLiteral("ws://")).toUtf8() + "/ws");
    }
    auto unset = qScopeGuard([] {
        qunsetenv("VELMORA_API_BASE");
        qunsetenv("VELMORA_RELAY_URL");
    });
    PreferenceStore prefs = PreferenceStore::open(PreferenceStore::defaultFilePath());
    KeychainSecureStore secure;
    AppState state(prefs, secure);
    state.load();
    state.completeOnboarding();
    state.markStreamHelpSeen();
    // The first-run coach and the review prompt would cover the home these tests click.
    state.markHomeCoachSeen();
    state.markReviewPromptShown();
    state.saveMonitorSettings(routes(state.monitorSettings()));
    return { state.sourceStreamId(), state.sourcePairingCode() };
}

/// `scripts/run.sh --test-source` with the test build, the test's extra environment and a silent sound output.
void startApp(QProcess &app, const QList<QPair<QString, QString>> &extraEnvironment = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_BUILD_DIR"), buildPath());
    env.insert(QStringLiteral("VELMORA_AUDIO_SINK"), QStringLiteral("fakesink"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.features.info=true"));
    for (const auto &[name, value] : extraEnvironment)
        env.insert(name, value);
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(sourcePath(QStringLiteral("scripts/run.sh")), { QStringLiteral("--test-source") });
}

void stopApp(QProcess &app)
{
    app.terminate();
    if (!app.waitForFinished(10000))
        app.kill();
}

/// Waits for the app's first frame and the home screen after the intro, then clicks its start button (the filled
/// one). Empty when done, else what did not come.
QString clickStartOnHome(QProcess &app, QByteArray &output)
{
    if (!QTest::qWaitFor([&] { return (output += app.readAll()).contains("first frame shown"); }, 60000))
        return QStringLiteral("no first frame");
    // The intro gives way to the home screen, which the app logs as it starts to fade in: until then the intro's
    // title, in the same colour as the button and as still, would be taken for it. The pointer goes off the window
    // first: where an earlier click left it, it would hover the button and change its colour. The button is clicked
    // once it shows in its own colour at the same place in two shots in a row: a click while the home still fades or
    // moves in lands beside it.
    if (!QTest::qWaitFor([&] { return (output += app.readAll()).contains("start-up page shown: HomeScreen"); },
            kTestWaitBackstopMs))
        return QStringLiteral("no home screen");
    pointAt(1200, 1000, false);
    std::optional<Block> button;
    std::optional<Block> previous;
    if (!QTest::qWaitFor(
            [&] {
                previous = button;
                button = topBlockOf(shootScreen(QStringLiteral("app-home")), QColor(0x006A60));
                return button && previous && button->centre == previous->centre && button->bottom == previous->bottom;
            },
            kTestWaitBackstopMs))
        return QStringLiteral("no start button");
    if (!pointAt(button->centre.x(), button->centre.y(), true))
        return QStringLiteral("no click");
    return {};
}

/// The JSON lines a test driver prints, read as they come.
struct DriverLines
{
    QProcess *process;
    QList<nlohmann::json> seen;

    std::optional<nlohmann::json> find(const char *key)
    {
        while (process->canReadLine()) {
            const nlohmann::json line = nlohmann::json::parse(process->readLine().toStdString(), nullptr, false);
            if (line.is_object())
                seen << line;
        }
        for (auto it = seen.crbegin(); it != seen.crend(); ++it) {
            if (it->contains(key))
                return *it;
        }
        return std::nullopt;
    }
};

} // namespace

class TestCameraFromApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void homeStartsTheCameraAndTheLanLinkShowsIt()
    {
        if (!DevToolsBrowser::isInstalled())
            QSKIP("Chromium is not installed");
        // A private address of this namespace for both ends' ICE (libnice and Chromium skip loopback), removed
        // again at the end.
        ip({ "link", "del", "velmcam0" });
        QVERIFY(ip({ "link", "add", "velmcam0", "type", "veth", "peer", "name", "velmcam1" }));
        auto removeLink = qScopeGuard([] { ip({ "link", "del", "velmcam0" }); });
        QVERIFY(ip({ "addr", "add", "10.231.7.1/24", "dev", "velmcam0" }));
        QVERIFY(ip({ "link", "set", "velmcam0", "up" }));
        QVERIFY(ip({ "link", "set", "velmcam1", "up" }));

        TempAppFolders folders; // the app inherits the fresh HOME and XDG folders
        static constexpr quint16 port = 18787;
        const auto [streamId, code] = seedProfile([](const BabyMonitorSettings &settings) {
            return settings.copyWith({ .requireViewerApproval = false, .cloudStreaming = false,
                .localNetworkStreaming = true, .localNetworkPort = port });
        });

        QProcess app;
        startApp(app);
        QVERIFY(app.waitForStarted());
        auto stop = qScopeGuard([&app] { stopApp(app); });
        QByteArray output;
        const QString notStarted = clickStartOnHome(app, output);
        QVERIFY2(notStarted.isEmpty(), qPrintable(notStarted + u'\n' + QString::fromUtf8(output)));

        const QString health = QStringLiteral("http://127.0.0.1:%1/api/health?code=%2").arg(port).arg(code);
        QTRY_VERIFY2(answers(health), (output += app.readAll()).constData());
        // The camera screen replaced the home screen: the page is black where the home's was warm white.
        QTRY_COMPARE(shootScreen(QStringLiteral("app-camera-station")).pixelColor(5, 300), QColor(Qt::black));

        DevToolsBrowser browser;
        QVERIFY2(browser.start({ QStringLiteral("--allow-loopback-in-peer-connection") }), qPrintable(browser.error()));
        browser.setViewport(960, 600, false);
        QVERIFY(browser.navigate(QStringLiteral("http://127.0.0.1:%1/watch/%2?code=%3").arg(port).arg(streamId, code)));
        QVERIFY2(browser.waitUntil(QStringLiteral("document.getElementById('video').videoWidth > 0 && "
                                                  "document.getElementById('video').currentTime > 0.5")),
            (output += app.readAll()).constData());
        QCOMPARE(browser.evaluate(QStringLiteral("document.getElementById('video').videoWidth")).get<int>(), 1280);
        const QByteArray png = browser.screenshot();
        QFile file(testScreenshotPath(QStringLiteral("app-lan-link-in-chromium.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
        QCOMPARE(app.state(), QProcess::Running);
    }

    void relayViewerOnAnotherHostWatchesThroughTheRunCommandsStandIn()
    {
        if (geteuid() != 0)
            QSKIP("test hosts need root (run through scripts/test.sh)");
        // This computer and one more on a LAN of their own: the app runs here (on the test's display and session
        // bus), the viewer on the other host, where only what the LAN carries reaches it.
        TestLan lan(1);
        QVERIFY2(lan.isUp(), qPrintable(lan.error()));
        const QString here = lan.joinTestNamespace();
        QVERIFY2(!here.isEmpty(), qPrintable(lan.error()));

        TempAppFolders folders;
        const QString cloudPort = QStringLiteral("18790");
        const auto [streamId, code] = seedProfile(
            [](const BabyMonitorSettings &settings) {
                return settings.copyWith(
                    { .requireViewerApproval = false, .cloudStreaming = true, .localNetworkStreaming = false });
            },
            QStringLiteral("http://%1:%2").arg(here, cloudPort));
        QProcess app;
        startApp(app, { { QStringLiteral("VELMORA_CLOUD_HOST"), here }, { QStringLiteral("VELMORA_CLOUD_PORT"), cloudPort } });
        QVERIFY(app.waitForStarted());
        auto stop = qScopeGuard([&app] { stopApp(app); });
        QByteArray output;
        const QString notStarted = clickStartOnHome(app, output);
        QVERIFY2(notStarted.isEmpty(), qPrintable(notStarted + u'\n' + QString::fromUtf8(output)));
        const QRegularExpressionMatch cloud = QRegularExpression(QStringLiteral("cloud stand-in at (http://[0-9.:]+)"))
                                                  .match(QString::fromUtf8(output));
        QVERIFY2(cloud.hasMatch(), output.constData());
        QCOMPARE(cloud.captured(1), QStringLiteral("http://%1:%2").arg(here, cloudPort));

        QTRY_COMPARE(shootScreen(QStringLiteral("app-camera-station-cloud")).pixelColor(5, 300), QColor(Qt::black));
        // The stand-in knows the stream once the camera's allocation succeeded.
        const QString route = cloud.captured(1) + QStringLiteral("/api/streams/%1/route?code=%2").arg(streamId, code);
        QTRY_VERIFY2(answers(route), (output += app.readAll()).constData());

        // The viewer has what a pairing gives: the server's address, the code and the stream; the stand-in's relay
        // carries the camera's offer to it.
        std::unique_ptr<QProcess> viewer(lan.start(0, testProgramPath(QStringLiteral("pairing_lan_driver")),
            { QStringLiteral("viewer"), cloud.captured(1), code, streamId }));
        QVERIFY(viewer->waitForStarted());
        auto stopViewer = qScopeGuard([&viewer] {
            viewer->closeWriteChannel();
            if (!viewer->waitForFinished(10000))
                viewer->kill();
        });
        DriverLines says { viewer.get(), {} };
        const auto driverSaid = [&says] {
            QStringList lines;
            for (const nlohmann::json &line : says.seen)
                lines << QString::fromStdString(line.dump());
            return lines.mid(lines.size() - 5).join(u'\n');
        };
        QTRY_VERIFY2(says.find("route") && says.find("route")->at("route").is_string(), qPrintable(driverSaid()));
        QTRY_VERIFY2_WITH_TIMEOUT(says.find("frames") && says.find("frames")->value("frames", 0) > 5,
            qPrintable(driverSaid() + QString::fromUtf8(viewer->readAllStandardError().right(3000))), 45000);
        shootScreen(QStringLiteral("app-camera-cloud-viewer"));
        QCOMPARE(app.state(), QProcess::Running);
    }
};

QTEST_MAIN(TestCameraFromApp)
#include "tst_camera_from_app.moc"
