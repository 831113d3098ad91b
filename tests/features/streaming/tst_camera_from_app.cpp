// The README's run command with the test source: the home screen's camera button starts the camera station, and
// the camera's LAN web link shows its picture in headless Chromium. The test shares the X display with the app
// (no window manager: the window sits at the top-left corner) and clicks through the XTest extension.
#include <dlfcn.h>

#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include "core/app_state.h"
#include "platform/keychain_secure_store.h"
#include "platform/preference_store.h"
#include "support/devtools_browser.h"
#include "support/temp_app_folders.h"

namespace {

/// A left click at a screen position, as a user's mouse would make it (libXtst, loaded at run time).
bool clickOnScreen(int x, int y)
{
    using Display = void;
    void *x11 = dlopen("libX11.so.6", RTLD_NOW);
    void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst)
        return false;
    auto openDisplay = reinterpret_cast<Display *(*)(const char *)>(dlsym(x11, "XOpenDisplay"));
    auto flush = reinterpret_cast<int (*)(Display *)>(dlsym(x11, "XFlush"));
    auto closeDisplay = reinterpret_cast<int (*)(Display *)>(dlsym(x11, "XCloseDisplay"));
    auto motion = reinterpret_cast<int (*)(Display *, int, int, int, unsigned long)>(
        dlsym(xtst, "XTestFakeMotionEvent"));
    auto button = reinterpret_cast<int (*)(Display *, unsigned, int, unsigned long)>(
        dlsym(xtst, "XTestFakeButtonEvent"));
    if (!openDisplay || !flush || !closeDisplay || !motion || !button)
        return false;
    Display *display = openDisplay(nullptr);
    if (!display)
        return false;
    motion(display, -1, x, y, 0);
    flush(display);
    QTest::qWait(100);
    button(display, 1, 1, 0);
    button(display, 1, 0, 30);
    flush(display);
    closeDisplay(display);
    return true;
}

QImage shootScreen(const QString &name)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(0, 0, 420, 760);
    QDir().mkpath(QStringLiteral(VELMORA_SCREENSHOT_DIR));
    screen.save(QStringLiteral(VELMORA_SCREENSHOT_DIR "/%1.png").arg(name));
    return screen;
}

/// The middle of the pixels in exactly `colour` (the filled start button in the theme's primary colour).
std::optional<QPoint> centreOf(const QImage &image, QColor colour)
{
    qint64 sumX = 0;
    qint64 sumY = 0;
    qint64 count = 0;
    // Only wide runs count, so the brand mark's touches of the same colour do not pull the point away.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x + 40 < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour && image.pixelColor(x + 40, y) == colour) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count < 200)
        return std::nullopt;
    return QPoint(int(sumX / count), int(sumY / count));
}

bool answers(const QString &url)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(2000))
        return false;
    return reply->error() == QNetworkReply::NoError;
}

bool ip(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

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
        QString streamId;
        QString code;
        const quint16 port = 18787;
        {
            // The installation as a user left it: past the onboarding, the local route on.
            PreferenceStore prefs = PreferenceStore::open(PreferenceStore::defaultFilePath());
            KeychainSecureStore secure;
            AppState state(prefs, secure);
            state.load();
            state.completeOnboarding();
            state.markStreamHelpSeen();
            state.saveMonitorSettings(state.monitorSettings().copyWith(
                { .requireViewerApproval = false, .cloudStreaming = false, .localNetworkStreaming = true,
                    .localNetworkPort = port }));
            streamId = state.sourceStreamId();
            code = state.sourcePairingCode();
        }

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_BUILD_DIR"), QStringLiteral(VELMORA_BUILD_DIR));
        env.insert(QStringLiteral("VELMORA_AUDIO_SINK"), QStringLiteral("fakesink"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.features.info=true"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(VELMORA_SOURCE_DIR "/scripts/run.sh"), { QStringLiteral("--test-source") });
        QVERIFY(app.waitForStarted());
        auto stopApp = qScopeGuard([&app] {
            app.terminate();
            if (!app.waitForFinished(10000))
                app.kill();
        });
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += app.readAll()).contains("first frame shown"), 60000);

        // The intro (1.2 s and its fade) gives way to the home screen; its start button is the filled one.
        QTest::qWait(2500);
        std::optional<QPoint> button;
        QTRY_VERIFY_WITH_TIMEOUT((button = centreOf(shootScreen(QStringLiteral("app-home")), QColor(0x006A60))), 8000);
        QVERIFY(clickOnScreen(button->x(), button->y()));

        const QString health = QStringLiteral("http://127.0.0.1:%1/api/health?code=%2").arg(port).arg(code);
        QTRY_VERIFY2_WITH_TIMEOUT(answers(health), (output += app.readAll()).constData(), 20000);
        // The camera screen replaced the home screen: the page is black where the home's was warm white.
        QTRY_COMPARE(shootScreen(QStringLiteral("app-camera-station")).pixelColor(5, 300), QColor(Qt::black));

        DevToolsBrowser browser;
        QVERIFY2(browser.start({ QStringLiteral("--allow-loopback-in-peer-connection") }), qPrintable(browser.error()));
        browser.setViewport(960, 600, false);
        QVERIFY(browser.navigate(QStringLiteral("http://127.0.0.1:%1/watch/%2?code=%3").arg(port).arg(streamId, code)));
        QVERIFY2(browser.waitUntil(QStringLiteral("document.getElementById('video').videoWidth > 0 && "
                                                  "document.getElementById('video').currentTime > 0.5"),
                     20000),
            (output += app.readAll()).constData());
        QCOMPARE(browser.evaluate(QStringLiteral("document.getElementById('video').videoWidth")).get<int>(), 1280);
        const QByteArray png = browser.screenshot();
        QFile file(QStringLiteral(VELMORA_SCREENSHOT_DIR "/app-lan-link-in-chromium.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
        QCOMPARE(app.state(), QProcess::Running);
    }
};

QTEST_MAIN(TestCameraFromApp)
#include "tst_camera_from_app.moc"
