// The camera claims its stream again: after the cloud stand-in restarts (forgetting every stream) or its relay drops
// the camera's socket, the camera allocates and registers once more, so that viewers find it and get video again.
// A LAN camera restarted with the same identity and port takes its viewers again.
#include <memory>
#include <vector>

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "camera_test_fixture.h"
#include "services/signaling/retry_backoff.h"
#include "lan_test_camera.h"
#include "platform/keychain_secure_store.h"
#include "services/server/server_api.h"
#include "support/cloud_stand_in.h"
#include "support/temp_app_folders.h"
#include "support/test_paths.h"

namespace {

/// The API server's route lookup for a stream: its route, or none when it does not answer with one.
std::optional<StreamRoute> lookUpRoute(const QString &httpBase, const QString &code, const QString &streamId)
{
    QFuture<std::optional<StreamRoute>> lookup
        = ServerApi(httpBase, std::chrono::milliseconds(2000)).streamRoute(Json::object(), code, streamId);
    if (!settle(lookup))
        return std::nullopt;
    try {
        return lookup.result();
    } catch (const std::exception &) {
        return std::nullopt; // the server is not there
    }
}

bool routeAnswers(const QString &httpBase, const AppState &camera)
{
    return lookUpRoute(httpBase, camera.sourcePairingCode(), camera.sourceStreamId()).has_value();
}

/// A TCP hop in front of the stand-in's relay that can cut every connection through it, and turn new ones away
/// (accepted, then closed before the WebSocket handshake) while it refuses.
class RelayHop
{
public:
    RelayHop()
    {
        QObject::connect(&_server, &QTcpServer::newConnection, [this] { accept(); });
    }
    bool listen() { return _server.listen(QHostAddress::LocalHost); }
    void forwardTo(quint16 port) { _targetPort = port; }
    QString relayUrl() const { return QStringLiteral("ws://127.0.0.1:%1/ws").arg(_server.serverPort()); }
    void setRefusing(bool refusing) { _refusing = refusing; }
    int refused() const { return _refused; }
    int forwarded() const { return _forwarded; }
    void dropAll()
    {
        for (const auto &link : std::exchange(_links, {})) {
            link.first->abort();
            link.second->abort();
        }
    }

private:
    void accept()
    {
        while (QTcpSocket *incoming = _server.nextPendingConnection()) {
            std::shared_ptr<QTcpSocket> near(incoming);
            if (_refusing) {
                ++_refused;
                near->abort();
                continue;
            }
            ++_forwarded;
            auto far = std::make_shared<QTcpSocket>();
            QObject::connect(near.get(), &QTcpSocket::readyRead, far.get(), [n = near.get(), f = far.get()] {
                f->write(n->readAll());
            });
            QObject::connect(far.get(), &QTcpSocket::readyRead, near.get(), [n = near.get(), f = far.get()] {
                n->write(f->readAll());
            });
            QObject::connect(near.get(), &QTcpSocket::disconnected, far.get(), [f = far.get()] { f->disconnectFromHost(); });
            QObject::connect(far.get(), &QTcpSocket::disconnected, near.get(), [n = near.get()] { n->disconnectFromHost(); });
            far->connectToHost(QHostAddress::LocalHost, _targetPort);
            _links.emplace_back(std::move(near), std::move(far));
        }
    }

    QTcpServer _server;
    quint16 _targetPort = 0;
    bool _refusing = false;
    int _refused = 0;
    int _forwarded = 0;
    std::vector<std::pair<std::shared_ptr<QTcpSocket>, std::shared_ptr<QTcpSocket>>> _links;
};

/// A camera with only the cloud route on, on the test source; viewers on this computer reach it on loopback.
struct CloudRouteCamera
{
    CloudRouteCamera(const QString &apiBase, const QString &relayUrl)
        : installation(apiBase, relayUrl)
    {
        installation.setSettings({ .showTimeOverlay = false,
            .requireViewerApproval = false,
            .cloudStreaming = true,
            .localNetworkStreaming = false });
    }
    bool start(StreamScreenState::Timing timing = fastTiming())
    {
        state = std::make_unique<StreamScreenState>(*installation.appState);
        state->setTiming(timing);
        state->setLoopbackIce(true);
        QSignalSpy finished(state.get(), &StreamScreenState::startFinished);
        state->initState();
        return (finished.wait(kTestWaitBackstopMs) || !finished.isEmpty()) && state->hasLocalStream()
            && state->signalingClient();
    }
    std::unique_ptr<LanViewer> viewer(const QString &serverWs, const QString &clientId)
    {
        auto viewer = std::make_unique<LanViewer>(serverWs, clientId, clientId + QStringLiteral("-device"));
        viewer->join(appState());
        return viewer;
    }
    AppState &appState() { return *installation.appState; }

    CameraInstallation installation;
    std::unique_ptr<StreamScreenState> state;
};

} // namespace

class TestCameraCloudReclaim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backoffDoublesUpToItsLimit()
    {
        RetryBackoff backoff(100, 500);
        QCOMPARE(backoff.nextDelayMs(), 100);
        QCOMPARE(backoff.nextDelayMs(), 200);
        QCOMPARE(backoff.nextDelayMs(), 400);
        QCOMPARE(backoff.nextDelayMs(), 500);
        QCOMPARE(backoff.nextDelayMs(), 500);
        // Taken and lost again at once: the waits stay long.
        backoff.connected();
        QCOMPARE(backoff.nextDelayMs(), 500);
        backoff.reset();
        QCOMPARE(backoff.nextDelayMs(), 100);
    }

    void connectionThatHeldStartsTheWaitsAfresh()
    {
        RetryBackoff backoff(1, 20);
        for (int i = 0; i < 6; ++i)
            backoff.nextDelayMs();
        QCOMPARE(backoff.nextDelayMs(), 20);
        backoff.connected();
        QElapsedTimer held;
        held.start();
        QTRY_VERIFY(held.hasExpired(25));
        QCOMPARE(backoff.nextDelayMs(), 1);
        QCOMPARE(backoff.nextDelayMs(), 2);
    }

    /// The stand-in stops and starts again on the same port, knowing nothing: the camera allocates and registers
    /// again by itself, the route lookup answers, and the viewer that comes back gets video. The peer to peer
    /// video of the viewer already watching goes on through the outage.
    void standInRestartedOnTheSamePort()
    {
        // A port below the range that outgoing connections draw from, so nothing takes it during the outage.
        const quint16 port = closedPort();
        CloudStandIn cloud;
        QVERIFY(cloud.start({ QStringLiteral("--port"), QString::number(port) }));
        CloudRouteCamera camera(cloud.httpBase(), cloud.relayUrl());
        QVERIFY(camera.start());
        QVERIFY(routeAnswers(cloud.httpBase(), camera.appState()));
        std::unique_ptr<LanViewer> watching = camera.viewer(cloud.relayUrl(), QStringLiteral("parent-phone"));
        QTRY_VERIFY(watching->frames() > 5);

        cloud.stop();
        const quint64 framesAtOutage = watching->frames();
        QTRY_VERIFY(watching->frames() > framesAtOutage + 10);
        QVERIFY(cloud.start({ QStringLiteral("--port"), QString::number(port) }));
        QCOMPARE(cloud.port(), port);

        QTRY_VERIFY(routeAnswers(cloud.httpBase(), camera.appState()));
        // The parent's viewer opens its signalling again under its id, and the camera offers to it afresh.
        std::unique_ptr<LanViewer> back = camera.viewer(cloud.relayUrl(), QStringLiteral("parent-phone"));
        QTRY_COMPARE(back->ofType("offer").size(), size_t(1));
        QTRY_VERIFY(back->frames() > 5);
        QCOMPARE(camera.state->viewers(), 1);
        QVERIFY(!camera.state->cloudReclaimPending());
        QVERIFY(camera.state->cloudRouteNotice().isEmpty());
    }

    /// The relay drops the camera's socket and turns its first attempts away, while the API server forgets
    /// nothing: the camera keeps trying, registers again, and the viewer left waiting on the relay gets an offer.
    void relayDropsTheCameraSocket()
    {
        RelayHop hop;
        QVERIFY(hop.listen());
        CloudStandIn cloud;
        QVERIFY(cloud.start({ QStringLiteral("--public-ws"), hop.relayUrl() }));
        hop.forwardTo(cloud.port());
        CloudRouteCamera camera(cloud.httpBase(), hop.relayUrl());
        StreamScreenState::Timing timing = fastTiming();
        timing.cloudReclaimFirstMs = 100;
        timing.cloudReclaimLimitMs = 1000;
        QVERIFY(camera.start(timing));
        QCOMPARE(hop.forwarded(), 1);

        SignallingViewer waiting(cloud.relayUrl(), QStringLiteral("parent-tablet"));
        waiting.join(camera.appState().sourcePairingCode(), camera.appState().sourceStreamId());
        QTRY_COMPARE(waiting.ofType("offer").size(), size_t(1));

        hop.setRefusing(true);
        hop.dropAll();
        QTRY_COMPARE(waiting.ofType("source-left").size(), size_t(1));
        QTRY_VERIFY(hop.refused() >= 3);
        QVERIFY(routeAnswers(cloud.httpBase(), camera.appState()));
        // The viewer's peer stays meanwhile: its media does not need the relay.
        QVERIFY(camera.state->peerOf(QStringLiteral("parent-tablet")));

        hop.setRefusing(false);
        QTRY_COMPARE(waiting.ofType("offer").size(), size_t(2));
        QCOMPARE(hop.forwarded(), 2);
        QVERIFY(!camera.state->cloudReclaimPending());
    }

    /// A camera that starts while its cloud is down claims its stream once the stand-in is up.
    void cloudDownAtTheStart()
    {
        const quint16 port = closedPort();
        CloudStandIn cloud;
        CloudRouteCamera camera(QStringLiteral("http://127.0.0.1:%1").arg(port),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(port));
        StreamScreenState::Timing timing = fastTiming();
        timing.cloudReclaimFirstMs = 100;
        timing.cloudReclaimLimitMs = 1000;
        QVERIFY(camera.start(timing));
        QCOMPARE(camera.state->quality(), StreamScreenState::kLocalOnly);
        QVERIFY(!camera.state->cloudRouteNotice().isEmpty());

        QVERIFY(cloud.start({ QStringLiteral("--port"), QString::number(port) }));
        QTRY_VERIFY(routeAnswers(cloud.httpBase(), camera.appState()));
        QTRY_COMPARE(camera.state->quality(), StreamScreenState::kReady);
        QVERIFY(camera.state->cloudRouteNotice().isEmpty());
        QVERIFY(camera.state->session()->routerHttp());
        std::unique_ptr<LanViewer> viewer = camera.viewer(cloud.relayUrl(), QStringLiteral("parent-phone"));
        QTRY_VERIFY(viewer->frames() > 5);
    }

    /// Switching the cloud route off ends the attempts; nothing is left waiting.
    void cloudSwitchedOffStopsTheAttempts()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CloudRouteCamera camera(cloud.httpBase(), cloud.relayUrl());
        QVERIFY(camera.start());
        cloud.stop();
        QTRY_VERIFY(camera.state->cloudReclaimPending());
        QVERIFY(settle(camera.state->_setConnectionModes(false, false, false, true)));
        QVERIFY(!camera.state->cloudReclaimPending());
        QVERIFY(!camera.state->signalingClient());
        camera.state->dispose();
        QVERIFY(!camera.state->anyTimerActive());
    }

    /// The camera's program killed (no "leave", no "stream-stopped") and started again on the same profile: the
    /// stand-in still answers the route lookup for its stream, and a viewer that registers where the route says
    /// gets an offer from the new camera.
    void killedCameraProgramIsFoundAgain()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        TempAppFolders folders; // the program inherits this profile
        // The profile is made with the stand-in's addresses, as the program then runs with them.
        qputenv("VELMORA_API_BASE", cloud.httpBase().toUtf8());
        qputenv("VELMORA_RELAY_URL", cloud.relayUrl().toUtf8());
        auto unsetAddresses = qScopeGuard([] {
            qunsetenv("VELMORA_API_BASE");
            qunsetenv("VELMORA_RELAY_URL");
        });
        QString streamId;
        QString code;
        {
            PreferenceStore prefs = PreferenceStore::open(PreferenceStore::defaultFilePath());
            KeychainSecureStore secure;
            AppState state(prefs, secure);
            state.load();
            state.saveMonitorSettings(state.monitorSettings().copyWith({ .showTimeOverlay = false,
                .requireViewerApproval = false,
                .cloudStreaming = true,
                .localNetworkStreaming = false }));
            streamId = state.sourceStreamId();
            code = state.sourcePairingCode();
        }
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        auto stop = [](QProcess &program) {
            if (program.state() == QProcess::NotRunning)
                return;
            program.terminate();
            if (!program.waitForFinished(10000))
                program.kill();
            program.waitForFinished(5000);
        };
        auto lookUp = [&] { return lookUpRoute(cloud.httpBase(), code, streamId); };

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(cameraProgramPath(), { QStringLiteral("--test-source") });
        QVERIFY(first.waitForStarted());
        auto stopFirst = qScopeGuard([&] { stop(first); });
        QTRY_VERIFY(lookUp().has_value());
        first.kill();
        QVERIFY(first.waitForFinished(10000));

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(cameraProgramPath(), { QStringLiteral("--test-source") });
        QVERIFY(second.waitForStarted());
        auto stopSecond = qScopeGuard([&] { stop(second); });
        const std::optional<StreamRoute> route = lookUp();
        QVERIFY(route && route->serverWs());
        SignallingViewer viewer(*route->serverWs(), QStringLiteral("parent-phone"));
        viewer.join(code, streamId);
        QTRY_VERIFY(!viewer.ofType("offer").empty());
    }

    /// The LAN camera closed and opened again on the same installation (stream id, code, folder and port), as after
    /// a restart of its program: a viewer registers with it again and gets video, each time.
    void lanCameraRestartedTakesItsViewersAgain()
    {
        CameraInstallation installation(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
        const quint16 port = closedPort();
        installation.setSettings({ .showTimeOverlay = false,
            .requireViewerApproval = false,
            .cloudStreaming = false,
            .localNetworkStreaming = true,
            .localNetworkPort = port });
        for (int round = 1; round <= 2; ++round) {
            StreamScreenState camera(*installation.appState);
            camera.setTiming(fastTiming());
            QSignalSpy finished(&camera, &StreamScreenState::startFinished);
            camera.initState();
            QVERIFY(finished.wait(kTestWaitBackstopMs) || !finished.isEmpty());
            QVERIFY(camera.lanServerRunning());
            QCOMPARE(camera.lanServerInfo()->port(), port);

            LanViewer viewer(port, QStringLiteral("parent-phone"), QStringLiteral("phone-device"));
            viewer.join(*installation.appState);
            QTRY_COMPARE(viewer.ofType("registered").size(), size_t(1));
            QTRY_VERIFY(viewer.frames() > 5);
            QCOMPARE(camera.viewers(), 1);
            camera.dispose();
            QTRY_VERIFY(!viewer.ofType("stream-stopped").empty());
        }
    }
};

QTEST_MAIN(TestCameraCloudReclaim)
#include "tst_camera_cloud_reclaim.moc"
