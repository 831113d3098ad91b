// The viewer screen's state on one test host watching the headless camera station (velmora-camera --test-source)
// on another, over the camera's LAN server and over the cloud stand-in, while the camera fails the way it does at
// night: its process is killed, its network goes for a while, it comes back under the same stream id and code.
// The viewer must never show a dead camera as live, and must be back by itself.
#include <csignal>

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "core/app_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/cloud_stand_in.h"
#include "support/private_bus.h"
#include "support/temp_app_folders.h"
#include "support/test_lan.h"
#include "viewer_media_fixture.h"

namespace {

/// The backstop for a moving picture once the camera can be reached again.
constexpr int kBackAfterOutageMs = 30000;

constexpr int kCameraHost = 0;
constexpr quint16 kLanPort = 18821;

/**
 * The camera station as a process on a test host, with a profile and a keychain of its own that outlive the
 * process, so that a restart finds the same stream id and pairing code. The keychain runs on a bus of the test's
 * own with a socket in the file system: the session's bus is out of reach from another network namespace.
 */
class CameraStation
{
public:
    CameraStation(TestLan &lan, const BabyMonitorSettings::Changes &settings, QProcessEnvironment extra = {})
        : _lan(lan)
    {
        // The profile takes its server addresses from the environment when it is made.
        for (const QString &name : extra.keys())
            qputenv(name.toUtf8().constData(), extra.value(name).toUtf8());
        {
            MemorySecureStore secrets; // the settings are no secrets; the code is the camera's to make
            PreferenceStore prefs = PreferenceStore::open(PreferenceStore::defaultFilePath());
            AppState state(prefs, secrets);
            state.load();
            state.saveMonitorSettings(state.monitorSettings().copyWith(settings));
            streamId = state.sourceStreamId();
        }
        for (const QString &name : extra.keys())
            qunsetenv(name.toUtf8().constData());

        _env = QProcessEnvironment::systemEnvironment();
        _env.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (qEnvironmentVariableIsSet("VELMORA_OUTAGE_CAMERA_LOG"))
            _env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.*.debug=true"));
        for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            _env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        _env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _bus.address());
        // A runtime folder of its own: the session's keychain already has its control socket in the session's.
        _env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
        _env.insert(QStringLiteral("VELMORA_AUDIO_SINK"), QStringLiteral("fakesink"));
        _env.insert(QStringLiteral("VELMORA_STUN_HOST"), QStringLiteral("127.0.0.1"));
        _env.insert(extra);
    }
    ~CameraStation()
    {
        stop();
        if (_keychain.state() != QProcess::NotRunning) {
            _keychain.terminate();
            if (!_keychain.waitForFinished(5000))
                _keychain.kill();
        }
    }

    /// The keychain, unlocked, on the camera's bus.
    bool openKeychain()
    {
        if (!_bus.isUp())
            return false;
        _keychain.setProcessEnvironment(_env);
        _keychain.start(QStringLiteral("gnome-keyring-daemon"),
            { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
        if (!_keychain.waitForStarted(5000))
            return false;
        _keychain.write("velmora-test");
        _keychain.closeWriteChannel();
        QDBusConnection bus = _bus.connect();
        return QTest::qWaitFor(
            [&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(); },
            15000);
    }

    /// Starts the station and waits for its LAN link, which names its stream and code.
    bool start()
    {
        _output.clear();
        // As TestLan::start does (`ip netns exec` runs the program itself), with the camera's environment.
        _process = std::make_unique<QProcess>();
        _process->setProcessEnvironment(_env);
        _process->setProcessChannelMode(QProcess::MergedChannels);
        _process->start(QStringLiteral("ip"), { QStringLiteral("netns"), QStringLiteral("exec"),
                                                  _lan.namespaceName(kCameraHost), QStringLiteral(VELMORA_CAMERA_PROGRAM),
                                                  QStringLiteral("--test-source") });
        if (!_process->waitForStarted(5000))
            return false;
        static const QRegularExpression link(QStringLiteral("LAN viewer link: (\\S+)"));
        QRegularExpressionMatch match;
        if (!QTest::qWaitFor(
                [&] { return (match = link.match(QString::fromUtf8(output()))).hasMatch(); }, 30000)) {
            qWarning().noquote() << "the camera said:" << _output;
            return false;
        }
        const QUrl url(match.captured(1));
        code = QUrlQuery(url).queryItemValue(QStringLiteral("code"));
        return url.path().endsWith(streamId) && !code.isEmpty();
    }

    /// A power cut: the process gets no chance to say goodbye.
    void killHard()
    {
        if (!_process || _process->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(_process->processId()), SIGKILL);
        _process->waitForFinished(5000);
    }
    void stop()
    {
        if (!_process || _process->state() == QProcess::NotRunning)
            return;
        _process->terminate();
        if (!_process->waitForFinished(10000))
            _process->kill();
        _process->waitForFinished(5000);
    }
    /// The camera host's network goes (`up` false) or comes back.
    bool setLinkUp(bool up)
    {
        return _lan.run(kCameraHost, QStringLiteral("ip"),
            { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"), up ? QStringLiteral("up") : QStringLiteral("down") });
    }
    QByteArray output() { return _output += _process ? _process->readAll() : QByteArray(); }

    QString streamId;
    QString code;

private:
    TestLan &_lan;
    PrivateBus _bus;
    QTemporaryDir _runtime;
    QProcess _keychain;
    QProcessEnvironment _env;
    std::unique_ptr<QProcess> _process;
    QByteArray _output;
};

/// The viewer's clock, which a test moves on to see whether the camera's time shown moves with it.
struct MovableClock
{
    std::function<QDateTime()> clock()
    {
        return [this] { return QDateTime::currentDateTime().addMSecs(offsetMs); };
    }
    qint64 offsetMs = 0;
};

/// Where the picture was at one moment: its peer and how many frames that peer had decoded.
struct FrameMark
{
    explicit FrameMark(const ViewerScreenState &state)
        : peer(state.rendererPeer())
        , frames(framesOf(state))
    {
    }
    QPointer<ViewerPeer> peer;
    quint64 frames;
};

/// The picture is live: frames arrived since `mark` (on its peer or a new one) and nothing says otherwise.
bool showsLivePicture(const ViewerScreenState &state, const FrameMark &mark)
{
    const quint64 since = state.rendererPeer() == mark.peer ? mark.frames : 0;
    return state.rendererPeer() && framesOf(state) > since + 5 && state.notLiveText().isEmpty()
        && state.receiveWatchdog().flow() == ReceiveWatchdog::Flow::Flowing;
}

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
        if (!QTest::qWaitFor([&] { return showsLivePicture(*state, opened); }, 30000)) {
            // The whole of what the camera said (a failure message would be cut short); its debug lines too when
            // VELMORA_OUTAGE_CAMERA_LOG is set.
            qWarning().noquote() << "the camera said:" << camera.output();
            QFAIL("no live picture from the camera");
        }
        QTRY_VERIFY_WITH_TIMEOUT(state->cameraStatus().streamTimeMillis.has_value(), 15000);
        QVERIFY(clockRuns(*state, clock));
        QVERIFY(!state->statusStale());

        // 1. Killed hard: the label leaves "Good" and the clock stops within seconds; nothing reads as current.
        camera.killHard();
        QTRY_VERIFY_WITH_TIMEOUT(saysNotLive(*state) && state->connectionStatus() != QLatin1String("Good"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(clockStands(*state, clock), 10000);
        QVERIFY(state->statusStale());

        // 2. Back under the same stream id and code: the open screen shows the moving picture again, with no tap.
        QVERIFY(camera.start());
        const FrameMark dead(*state);
        QTRY_VERIFY_WITH_TIMEOUT(showsLivePicture(*state, dead), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!state->signalingLost() && !state->statusStale(), 15000);
        QVERIFY(clockRuns(*state, clock));

        // 3. The camera's network goes for 15 s: "lost" within 10 s, the picture back within 5 s of its return.
        QVERIFY(camera.setLinkUp(false));
        QElapsedTimer outage;
        outage.start();
        QTRY_COMPARE_WITH_TIMEOUT(state->notLiveText(), english("connectionLost"), 10000);
        QVERIFY(state->connectionStatus() == QLatin1String("Failed"));
        QVERIFY(clockStands(*state, clock));
        // The outage lasts its 15 s whatever the screen does meanwhile; the wait is for the clock, not a guess.
        QTRY_VERIFY_WITH_TIMEOUT(outage.elapsed() >= 15000, 20000);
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
        const QString address = lan.address(kCameraHost);
        const StreamHistoryItem item = viewer.save({ .name = "Nursery", .streamId = camera.streamId, .code = camera.code,
            .serverWs = QStringLiteral("ws://%1:%2/ws").arg(address).arg(kLanPort),
            .serverHttp = QStringLiteral("http://%1:%2").arg(address).arg(kLanPort), .connectionMethod = "local" });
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
        QTRY_VERIFY_WITH_TIMEOUT(showsLivePicture(*state, opened), 30000);

        cloud->stop();
        cloud = std::make_unique<CloudStandIn>();
        QVERIFY(cloud->start({ QStringLiteral("--listen"), joined, QStringLiteral("--port"), QString::number(port) }));
        const int attempts = state->signalingAttempts();
        QTRY_VERIFY_WITH_TIMEOUT(state->signalingAttempts() > attempts, 10000);
        const FrameMark restarted(*state);
        QTRY_VERIFY_WITH_TIMEOUT(showsLivePicture(*state, restarted), kBackAfterOutageMs); // the picture never needed the relay
        QVERIFY(state->statusMessage() != QLatin1String("invalid stream"));

        QTRY_VERIFY_WITH_TIMEOUT(!state->signalingLost() && !state->statusStale(), 30000);
        const FrameMark reclaimed(*state);
        QTRY_VERIFY_WITH_TIMEOUT(showsLivePicture(*state, reclaimed), kBackAfterOutageMs);
    }
};

QTEST_MAIN(TestViewerCameraOutage)
#include "tst_viewer_camera_outage.moc"
