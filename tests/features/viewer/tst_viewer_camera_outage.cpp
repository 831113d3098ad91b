// The viewer screen's state on one test host watching the headless camera station (velmora-camera --test-source)
// on another, over the camera's LAN server and over the cloud stand-in, while the camera fails the way it does at
// night: its process is killed, its network goes for a while, it comes back under the same stream id and code.
// The viewer must never show a dead camera as live, and must be back by itself.
#include <QElapsedTimer>
#include <QtTest>

#include "camera_station.h"
#include "support/cloud_stand_in.h"
#include "support/temp_app_folders.h"
#include "support/test_lan.h"
#include "viewer_media_fixture.h"

namespace {

/// The backstop for a moving picture once the camera can be reached again.
constexpr int kBackAfterOutageMs = 30000;

/// How much later than the screen's own limit a loaded machine may tell: its media checks and the test's look
/// at the screen both queue behind the load.
constexpr qint64 kLoadMarginMs = 4000;

/// The longest a silent camera may read as connected: the screen's limit for media that stopped, and a check.
qint64 lostWithinMs()
{
    const ReceiveWatchdog::Timing watch = ViewerInstallation::fastViewerTiming().receive;
    return watch.lostAfterMs + watch.checkIntervalMs + kLoadMarginMs;
}

constexpr quint16 kLanPort = 18821;

/// The screen does not show the camera as live: a mark over the frozen picture, or no picture at all.
bool saysNotLive(const ViewerScreenState &state)
{
    return !state.notLiveText().isEmpty() || state.pictureContent() == ViewerScreenState::PictureContent::Connecting;
}

/// The camera's time shown stands still while the viewer's own time goes on a minute.
bool clockStands(const ViewerScreenState &state, MovableClock &clock)
{
    const QDateTime shown = state.streamTime();
    clock.offsetMs += 60000;
    return shown.isValid() && state.streamTime() == shown;
}

bool clockRuns(const ViewerScreenState &state, MovableClock &clock)
{
    const QDateTime shown = state.streamTime();
    clock.offsetMs += 1000;
    return shown.isValid() && state.streamTime() > shown;
}

} // namespace

class TestViewerCameraOutage : public QObject
{
    Q_OBJECT

    /// The three outages in a row on one open viewer, whatever the route.
    /// Waits for the live picture; when none comes, prints the whole of what the camera said (a failure message
    /// would be cut short), with its debug lines when VELMORA_OUTAGE_CAMERA_LOG is set.
    static bool picturesComeFrom(CameraStation &camera, ViewerScreenState &state, const FrameMark &since)
    {
        if (QTest::qWaitFor([&] { return showsLivePicture(state, since); }, kTestWaitBackstopMs))
            return true;
        qWarning().noquote() << "no live picture; the camera said:" << camera.output();
        QProcess addresses;
        addresses.start(QStringLiteral("ip"), { QStringLiteral("-br"), QStringLiteral("addr") });
        addresses.waitForFinished();
        qWarning().noquote() << "this host's interfaces:" << addresses.readAllStandardOutput();
        return false;
    }

    void watchThroughOutages(CameraStation &camera, const StreamHistoryItem &item, ViewerInstallation &viewer)
    {
        MovableClock clock;
        auto state = viewer.open(item);
        state->setClock(clock.clock());
        PeerCensus census;
        state->setPeerFactory(census.factory());
        state->initState();
        state->handleFirstFrame();
        const FrameMark opened(*state);
        QVERIFY(picturesComeFrom(camera, *state, opened));
        QTRY_VERIFY(state->cameraStatus().streamTimeMillis.has_value());
        QVERIFY(clockRuns(*state, clock));
        QVERIFY(!state->statusStale());

        // 1. Killed hard: the label leaves "Good" and the clock stops within seconds; nothing reads as current.
        camera.killHard();
        QElapsedTimer killed;
        killed.start();
        QTRY_VERIFY(saysNotLive(*state) && state->connectionStatus() != QLatin1String("Good"));
        QVERIFY2(killed.elapsed() <= lostWithinMs(), qPrintable(QString::number(killed.elapsed())));
        QTRY_VERIFY(clockStands(*state, clock));
        QVERIFY(state->statusStale());

        // 2. Back under the same stream id and code: the open screen shows the moving picture again, with no tap.
        QVERIFY(camera.start());
        const FrameMark dead(*state);
        QTRY_VERIFY(showsLivePicture(*state, dead));
        QTRY_VERIFY(!state->signalingLost() && !state->statusStale());
        QVERIFY(clockRuns(*state, clock));

        // 3. The camera's network goes for 15 s: "lost" once the screen's limit for silent media has passed, the
        // picture back within 5 s of its return.
        QVERIFY(camera.setLinkUp(false));
        QElapsedTimer outage;
        outage.start();
        QTRY_COMPARE(state->notLiveText(), english("connectionLost"));
        QVERIFY2(outage.elapsed() <= lostWithinMs(), qPrintable(QString::number(outage.elapsed())));
        QVERIFY(state->connectionStatus() == QLatin1String("Failed"));
        QVERIFY(clockStands(*state, clock));
        // The outage lasts its 15 s whatever the screen does meanwhile; the wait is for the clock, not a guess.
        QTRY_VERIFY(outage.elapsed() >= 15000);
        QVERIFY(camera.setLinkUp(true));
        const FrameMark cut(*state);
        // On a quiet machine the picture is back within 5 s of the link; the wait is a backstop for a loaded one
        // (the socket's next try, the camera's offer and the ICE checks all queue behind the load).
        QTRY_VERIFY_WITH_TIMEOUT(showsLivePicture(*state, cut), kBackAfterOutageMs);
        QVERIFY(clockRuns(*state, clock));

        state->dispose();
        QVERIFY(!state->anyTimerActive());
        QTRY_COMPARE(census.alive, 0);
    }

private Q_SLOTS:
    void lanCameraOutages()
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
        const StreamHistoryItem item = viewer.save(camera.savedOnLan(kLanPort));
        watchThroughOutages(camera, item, viewer);
    }

    void cloudCameraOutages()
    {
        TestLan lan(1);
        QVERIFY2(lan.isUp(), qPrintable(lan.error()));
        const QString joined = lan.joinTestNamespace();
        QVERIFY(!joined.isEmpty());
        // The stand-in on the test's own host of the LAN, where the camera reaches it.
        CloudStandIn cloud;
        QVERIFY(cloud.start({ QStringLiteral("--listen"), joined }));
        const QString httpBase = QStringLiteral("http://%1:%2").arg(joined).arg(cloud.port());
        const QString relayUrl = QStringLiteral("ws://%1:%2/ws").arg(joined).arg(cloud.port());
        TempAppFolders cameraFolders;
        QProcessEnvironment routes;
        routes.insert(QStringLiteral("VELMORA_API_BASE"), httpBase);
        routes.insert(QStringLiteral("VELMORA_RELAY_URL"), relayUrl);
        // The LAN route too, only for the link that names the stream and its code; the viewer takes the cloud's.
        CameraStation camera(lan, { .showTimeOverlay = true, .requireViewerApproval = false, .cloudStreaming = true,
                                      .localNetworkStreaming = true, .localNetworkPort = kLanPort }, routes);
        QVERIFY(camera.openKeychain());
        QVERIFY(camera.start());

        ViewerInstallation viewer(httpBase, relayUrl);
        const StreamHistoryItem item = viewer.save({ .name = "Nursery", .streamId = camera.streamId, .code = camera.code,
            .serverWs = relayUrl, .serverHttp = httpBase, .connectionMethod = "cloud" });
        watchThroughOutages(camera, item, viewer);
    }

    /// The stand-in restarts under an open viewer: the peer-to-peer picture goes on, the relay has forgotten the
    /// stream until the camera claims it again, and meanwhile the screen says "camera not found" (never the relay's
    /// own words) and keeps trying.
    void cloudStandInRestarts()
    {
        TestLan lan(1);
        QVERIFY2(lan.isUp(), qPrintable(lan.error()));
        const QString joined = lan.joinTestNamespace();
        QVERIFY(!joined.isEmpty());
        auto cloud = std::make_unique<CloudStandIn>();
        QVERIFY(cloud->start({ QStringLiteral("--listen"), joined }));
        const quint16 port = cloud->port();
        const QString httpBase = QStringLiteral("http://%1:%2").arg(joined).arg(port);
        const QString relayUrl = QStringLiteral("ws://%1:%2/ws").arg(joined).arg(port);
        TempAppFolders cameraFolders;
        QProcessEnvironment routes;
        routes.insert(QStringLiteral("VELMORA_API_BASE"), httpBase);
        routes.insert(QStringLiteral("VELMORA_RELAY_URL"), relayUrl);
        CameraStation camera(lan, { .showTimeOverlay = true, .requireViewerApproval = false, .cloudStreaming = true,
                                      .localNetworkStreaming = true, .localNetworkPort = kLanPort }, routes);
        QVERIFY(camera.openKeychain());
        QVERIFY(camera.start());

        ViewerInstallation viewer(httpBase, relayUrl);
        const StreamHistoryItem item = viewer.save({ .name = "Nursery", .streamId = camera.streamId, .code = camera.code,
            .serverWs = relayUrl, .serverHttp = httpBase, .connectionMethod = "cloud" });
        auto state = viewer.open(item);
        PeerCensus census;
        state->setPeerFactory(census.factory());
        state->initState();
        state->handleFirstFrame();
        const FrameMark opened(*state);
        QVERIFY(picturesComeFrom(camera, *state, opened));

        cloud->stop();
        cloud = std::make_unique<CloudStandIn>();
        QVERIFY(cloud->start({ QStringLiteral("--listen"), joined, QStringLiteral("--port"), QString::number(port) }));
        const int attempts = state->signalingAttempts();
        QTRY_VERIFY(state->signalingAttempts() > attempts);
        const FrameMark restarted(*state);
        QTRY_VERIFY_WITH_TIMEOUT(showsLivePicture(*state, restarted), kBackAfterOutageMs); // the picture never needed the relay
        // The label follows the media, not the relay: a moving picture is not "Weak" for a relay that is away.
        QVERIFY2(state->connectionStatus() != QLatin1String("Weak") && state->connectionStatus() != QLatin1String("Failed"),
            qPrintable(state->connectionStatus()));
        QVERIFY(state->statusMessage() != QLatin1String("invalid stream"));

        QTRY_VERIFY(!state->signalingLost() && !state->statusStale());
        const FrameMark reclaimed(*state);
        QTRY_VERIFY_WITH_TIMEOUT(showsLivePicture(*state, reclaimed), kBackAfterOutageMs);
    }
};

QTEST_MAIN(TestViewerCameraOutage)
#include "tst_viewer_camera_outage.moc"
