// The camera station's screen state watched from the browser viewer page in headless Chromium: approval, talk-back,
// the per-viewer video switch and the page's own checks, all against the real camera (LAN server, peers, status).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QtTest>

#include "features/streaming/viewers/viewer_approval_request.h"
#include "lan_test_camera.h"
#include "models/lullaby_track.h"
#include "services/audio/monitor_audio_service.h"
#include "support/devtools_browser.h"
#include "support/test_paths.h"

namespace {

using PageJson = DevToolsBrowser::Json;

const QString kHostile = QStringLiteral("<img src=x onerror=\"window.__pwned=1\">Mia's & \"cot\"");

QString jsText(const QString &text)
{
    return QString::fromStdString(PageJson(text.toStdString()).dump());
}

const QString kLive = QStringLiteral("document.getElementById('statusBox').textContent === 'Live' && "
                                     "document.getElementById('video').videoWidth > 0");
const QString kVideoFrames = QStringLiteral("document.getElementById('video').getVideoPlaybackQuality().totalVideoFrames");

} // namespace

class TestCameraInBrowser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void browserOnTheSameComputerPlays();
    void approvalFromTheBrowser();
    void browserTalkerAndVideoSwitch();
    void pageOnTheCamera();
    void stoppedCameraAlertsOnceAndLooksStopped();

private:
    PageJson eval(const QString &expression) { return _browser->evaluate(expression); }
    QString text(const QString &expression)
    {
        const PageJson value = eval(expression);
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    }
    QString statusText() { return text(QStringLiteral("document.getElementById('statusBox').textContent")); }
    QString pageClientId() { return text(QStringLiteral("localStorage.getItem('tavrinLanViewerDeviceId')")); }
    qint64 pageFrames() { return eval(kVideoFrames).get<qint64>(); }
    /// The page's socket is closed (the page itself stays).
    QString lastSocketClosed() const { return QStringLiteral("__socketLog.sockets.at(-1).readyState === 3"); }

    std::unique_ptr<DevToolsBrowser> _browser;
    QString _artifacts;
};

void TestCameraInBrowser::initTestCase()
{
    if (!DevToolsBrowser::isInstalled())
        QSKIP("chromium is not installed");
    _browser = std::make_unique<DevToolsBrowser>();
    QVERIFY2(_browser->start(), qPrintable(_browser->error()));
    QVERIFY(!_browser->addInitScript(DevToolsBrowser::socketRecorderScript()).isEmpty());
    _artifacts = buildPath(QStringLiteral("test-artifacts/tst_camera_in_browser"));
    QVERIFY(QDir().mkpath(_artifacts));
    // A browser's first picture of its life comes after it has loaded its media and codec parts, which takes many
    // seconds on a loaded machine; a parent opens the link in a browser that runs already. So a page is live once
    // before the tests, and their 5 s to live are the camera's and the page's own.
    LanCamera warmUp;
    QVERIFY(warmUp.start(false));
    QVERIFY(_browser->navigate(warmUp.watchUrl()));
    QVERIFY2(_browser->waitUntil(kLive), qPrintable(statusText()));
    QVERIFY(_browser->navigate(QStringLiteral("about:blank")));
}

void TestCameraInBrowser::init()
{
    // Each test starts from a blank page, so nothing of the last camera's page keeps talking to the next one.
    QVERIFY(_browser->navigate(QStringLiteral("about:blank")));
}

void TestCameraInBrowser::cleanupTestCase()
{
    if (_browser)
        QVERIFY2(_browser->pageErrors().isEmpty(), qPrintable(_browser->pageErrors().join(u"; ")));
    _browser.reset();
}

/// A browser on the camera's own computer opened at the 127.0.0.1 link gets a moving picture from the camera as
/// shipped (no loopback switch for tests): the camera offers it its loopback candidates unchanged. It gets no still
/// frames, which an app's viewer beside it does.
void TestCameraInBrowser::browserOnTheSameComputerPlays()
{
    LanCamera camera;
    QVERIFY(camera.start(false));
    QVERIFY(_browser->navigate(camera.watchUrl()));
    QVERIFY2(_browser->waitUntil(kLive), qPrintable(statusText()));
    const qint64 playing = pageFrames();
    QVERIFY2(_browser->waitUntil(QStringLiteral("%1 > %2").arg(kVideoFrames).arg(playing + 10)),
        qPrintable(QString::number(pageFrames())));
    QCOMPARE(eval(QStringLiteral("__socketLog.received.some((m) => m.type === 'candidate' && "
                                 "m.candidate.candidate.split(' ')[4] === '127.0.0.1')")),
        PageJson(true));
    QTRY_COMPARE(camera.state->quality(), QStringLiteral("Good"));

    // Still frames are for the app's LAN viewers: the page ignores them, so while it alone watches none is made, and
    // none is sent to it when an app's viewer joins.
    const QString stillFrameStatus = QStringLiteral(
        "fetch('/api/fallback-frame' + location.search, { cache: 'no-store' }).then((r) => r.status)");
    QCOMPARE(eval(stillFrameStatus), PageJson(204));
    std::unique_ptr<LanViewer> app = camera.viewer(QStringLiteral("app-viewer"), QStringLiteral("tablet-1"));
    QTRY_VERIFY(app->ofType("fallback-frame").size() >= 2);
    QCOMPARE(eval(stillFrameStatus), PageJson(200));
    QCOMPARE(eval(QStringLiteral("__socketLog.received.filter((m) => m.type === 'fallback-frame').length")),
        PageJson(0));
}

/// Approval on: the page waits with the camera's question open; denied it is told so and its socket closed, and
/// asked again on its next load; allowed it is live within 5 s and not asked again in this session; a trusted
/// device is never asked.
void TestCameraInBrowser::approvalFromTheBrowser()
{
    LanCamera camera;
    QVERIFY(camera.start(true));
    QSignalSpy asked(camera.state.get(), &StreamScreenState::viewerApprovalRequested);

    QVERIFY(_browser->navigate(camera.watchUrl()));
    const QString waiting = QStringLiteral("Permission requested on the camera device. Waiting for approval...");
    QVERIFY2(_browser->waitUntil(
                 QStringLiteral("document.getElementById('statusBox').textContent === %1").arg(jsText(waiting))),
        qPrintable(statusText()));
    QTRY_COMPARE(asked.size(), 1);
    const QString pageId = pageClientId();
    QCOMPARE(camera.state->pendingApprovals().front()->clientId(), pageId);
    QCOMPARE(camera.state->viewers(), 0);

    camera.state->pendingApprovals().front()->deny();
    QVERIFY2(_browser->waitUntil(QStringLiteral("document.getElementById('statusBox').textContent === 'Connection rejected'")),
        qPrintable(statusText()));
    QVERIFY(_browser->waitUntil(lastSocketClosed()));
    QCOMPARE(camera.state->viewers(), 0);
    QVERIFY(!camera.installation.appState->isTrustedViewerDevice(pageId));

    // Loaded again, the same device is asked again; allowed, it is live within 5 s.
    QVERIFY(_browser->navigate(camera.watchUrl()));
    QTRY_COMPARE(asked.size(), 2);
    QCOMPARE(pageClientId(), pageId);
    QElapsedTimer clock;
    clock.start();
    camera.state->pendingApprovals().front()->approve(false);
    QVERIFY2(_browser->waitUntil(kLive, 5000), qPrintable(statusText()));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(camera.state->viewers(), 1);
    QVERIFY(!camera.installation.appState->isTrustedViewerDevice(pageId));

    // Allowed once, the device is not asked again while this camera session lasts.
    QVERIFY(_browser->navigate(camera.watchUrl()));
    QVERIFY2(_browser->waitUntil(kLive), qPrintable(statusText()));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(eval(QStringLiteral("__socketLog.received.some((m) => m.type === 'viewer-approval-pending')")), PageJson(false));

    // A trusted device goes straight to the picture.
    const QString trustedId = QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-8091a2b3c4d5");
    camera.installation.appState->trustViewerDevice(trustedId, QStringLiteral("Hall laptop"));
    eval(QStringLiteral("localStorage.setItem('tavrinLanViewerDeviceId', %1)").arg(jsText(trustedId)));
    QVERIFY(_browser->navigate(camera.watchUrl()));
    QVERIFY2(_browser->waitUntil(kLive), qPrintable(statusText()));
    QCOMPARE(pageClientId(), trustedId);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(eval(QStringLiteral("__socketLog.received.some((m) => m.type === 'viewer-approval-pending')")), PageJson(false));
}

/// Talk-back from the browser's microphone is heard at the camera; with a second talker the one whose audio arrived
/// first is heard. The browser switching its video off stops its frames alone, and on again they come back
/// without a new offer.
void TestCameraInBrowser::browserTalkerAndVideoSwitch()
{
    LanCamera camera;
    QVERIFY(camera.start(false));
    QVERIFY(_browser->navigate(camera.watchUrl()));
    QVERIFY2(_browser->waitUntil(kLive), qPrintable(statusText()));
    const QString pageId = pageClientId();
    std::unique_ptr<LanViewer> tablet = camera.viewer(QStringLiteral("lan-2"), QStringLiteral("tablet-2"));
    QTRY_VERIFY(tablet->frames() > 5);
    CameraPeer *pagePeer = camera.state->peerOf(pageId);
    CameraPeer *tabletPeer = camera.state->peerOf(QStringLiteral("lan-2"));
    QVERIFY(pagePeer && tabletPeer);

    eval(QStringLiteral("document.getElementById('talkButton').click()"));
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('talkButton').textContent === 'Talk on'")));
    QTRY_COMPARE(camera.state->heardTalkViewerId(), std::optional<QString>(pageId));
    // Chromium's fake microphone is what the camera plays.
    QTRY_VERIFY(pagePeer->talkAudioLevel() > 0.01);

    // The tablet's audio arrived at its join, long before the browser's (which starts with its talk button): once
    // the tablet talks too, it is the one heard, and when it stops the browser is heard again.
    tablet->peer->setTalkBackEnabled(true);
    QVERIFY(tabletPeer->hasTalkAudio());
    tablet->say(Json { { "type", "talk-state" }, { "active", true } });
    QTRY_COMPARE(camera.state->heardTalkViewerId(), std::optional<QString>(QStringLiteral("lan-2")));
    QTRY_VERIFY(tabletPeer->talkAudioLevel() > 0.01);
    tablet->say(Json { { "type", "talk-state" }, { "active", false } });
    QTRY_COMPARE(camera.state->heardTalkViewerId(), std::optional<QString>(pageId));
    QVERIFY(!tabletPeer->talkAudioEnabled());

    eval(QStringLiteral("document.getElementById('talkButton').click()"));
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('talkButton').textContent === 'Talk off'")));
    QTRY_VERIFY(!camera.state->heardTalkViewerId());
    QVERIFY(!pagePeer->talkAudioEnabled());

    // The page asks for no video on its own socket: its frames stop, the tablet's go on.
    const int offers = int(eval(QStringLiteral("__socketLog.received.filter((m) => m.type === 'offer').length")).get<int>());
    eval(QStringLiteral("__socketLog.sockets.at(-1).send(JSON.stringify({ type: 'viewer-media-preference', videoEnabled: false }))"));
    QTRY_VERIFY(!pagePeer->videoEnabled());
    QTest::qWait(500);
    const qint64 pausedAt = pageFrames();
    const quint64 tabletAt = tablet->frames();
    QElapsedTimer paused;
    paused.start();
    QTRY_VERIFY(tablet->frames() - tabletAt >= 10 && paused.elapsed() >= 1000);
    QVERIFY2(pageFrames() - pausedAt <= 2, qPrintable(QString::number(pageFrames() - pausedAt)));
    eval(QStringLiteral("__socketLog.sockets.at(-1).send(JSON.stringify({ type: 'viewer-media-preference', videoEnabled: true }))"));
    const qint64 resumedFrom = pageFrames();
    QVERIFY(_browser->waitUntil(QStringLiteral("%1 > %2").arg(kVideoFrames).arg(resumedFrom + 3)));
    QCOMPARE(int(eval(QStringLiteral("__socketLog.received.filter((m) => m.type === 'offer').length")).get<int>()), offers);
}

/// The page against the camera itself: live within 5 s, the sound meter moving with the test tone, a lullaby played
/// from the page, the camera's own texts shown as text, and the root page and a wrong code refused.
void TestCameraInBrowser::pageOnTheCamera()
{
    LanCamera camera;
    camera.installation.appState->addLullaby(
        LullabyTrack(QStringLiteral("imported-1"), kHostile, QStringLiteral("/nowhere/song.mp3"), false));
    QVERIFY(camera.start(false));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(_browser->navigate(camera.watchUrl()));
    QVERIFY2(_browser->waitUntil(kLive, 5000), qPrintable(statusText()));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // The meters follow the camera's own microphone (the test tone).
    QVERIFY2(_browser->waitUntil(QStringLiteral("document.getElementById('soundPercent').textContent !== '0%'")),
        qPrintable(text(QStringLiteral("document.getElementById('soundPercent').textContent"))));

    // The camera's lullaby list carries a name made to run as HTML: it is shown as it is.
    QVERIFY(_browser->waitUntil(
        QStringLiteral("document.getElementById('lullabyTrack').textContent.includes(%1)").arg(jsText(kHostile))));
    QCOMPARE(eval(QStringLiteral("typeof window.__pwned")), PageJson("undefined"));
    QCOMPARE(eval(QStringLiteral("document.querySelectorAll('img').length")), PageJson(0));

    // Lullaby -> Play: the camera plays it, and its next status says so.
    eval(QStringLiteral("document.getElementById('lullabyButton').click()"));
    eval(QStringLiteral("document.getElementById('lullabyTrack').value = 'default_lullaby'"));
    const int statusesBefore = int(eval(QStringLiteral("__socketLog.received.filter((m) => m.type === 'status').length")).get<int>());
    eval(QStringLiteral("document.getElementById('lullabyPlay').click()"));
    QVERIFY(_browser->waitUntil(
        QStringLiteral("__socketLog.received.filter((m) => m.type === 'status').slice(%1).some((m) => m.lullabyPlaying === true)")
            .arg(statusesBefore)));
    QVERIFY(camera.state->monitorAudio()->lullabyPlaying());
    QTRY_VERIFY(!camera.state->lastCommand().isEmpty());
    eval(QStringLiteral("document.getElementById('backdrop').click()"));

    for (const auto &[name, width, height, mobile] :
        { std::tuple { "phone", 390, 844, true }, std::tuple { "desktop", 1280, 800, false } }) {
        _browser->setViewport(width, height, mobile);
        QTest::qWait(300);
        const QImage shot = QImage::fromData(_browser->screenshot(), "PNG");
        QCOMPARE(shot.width(), width);
        QVERIFY(shot.save(QStringLiteral("%1/camera-page-%2.png").arg(_artifacts, QLatin1String(name))));
    }

    // The root page has no stream id: the camera's server refuses the registration.
    QVERIFY(_browser->navigate(QStringLiteral("http://127.0.0.1:%1/").arg(camera.port)));
    QVERIFY(_browser->waitUntil(lastSocketClosed()));
    QCOMPARE(statusText(), QStringLiteral("Connecting"));
    QVERIFY(_browser->navigate(camera.watchUrl(QStringLiteral("wrong"))));
    QCOMPARE(text(QStringLiteral("document.body.textContent")), QStringLiteral("Invalid Velmora link"));
    QCOMPARE(camera.state->viewers(), 0);
}

/// Stopping the camera: the page alerts once, although the camera and its LAN server each say the stream stopped,
/// and then shows no live picture, quality, viewer count or meters.
void TestCameraInBrowser::stoppedCameraAlertsOnceAndLooksStopped()
{
    LanCamera camera;
    QVERIFY(camera.start(false));
    QVERIFY(_browser->navigate(camera.watchUrl()));
    QVERIFY2(_browser->waitUntil(kLive), qPrintable(statusText()));
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('qualityBox').textContent.includes('Viewers: 1')")));
    const qsizetype dialogsBefore = _browser->dialogs().size();

    camera.state->dispose();
    QVERIFY(_browser->waitUntil(lastSocketClosed()));
    QCOMPARE(_browser->dialogs().mid(dialogsBefore), QStringList { QStringLiteral("The camera device stopped this stream.") });
    QCOMPARE(statusText(), QStringLiteral("Stream stopped by the camera device"));
    QCOMPARE(text(QStringLiteral("document.getElementById('qualityBox').textContent")), QStringLiteral("Waiting for stream"));
    QCOMPARE(text(QStringLiteral("document.getElementById('soundPercent').textContent")), QStringLiteral("0%"));
    QCOMPARE(text(QStringLiteral("document.getElementById('motionPercent').textContent")), QStringLiteral("0%"));
    QCOMPARE(eval(QStringLiteral("document.getElementById('video').srcObject === null")), PageJson(true));
}

QTEST_MAIN(TestCameraInBrowser)
#include "tst_camera_in_browser.moc"
