#include <QtTest>

#include "features/streaming/lan_test_camera.h"
#include "pairing_flow_fixture.h"
#include "platform/keychain_secure_store.h"
#include "support/cloud_stand_in.h"

namespace {

/// The viewing side's installation, with the suite's keyring as its secure store (under a service of its own).
class ViewerInstallation
{
    // Declared first, so that the state goes before its stores.
    TempAppFolders _folders;
    PreferenceStore _prefs;
    KeychainSecureStore _secure;

public:
    ViewerInstallation()
        : _prefs(PreferenceStore::open(_folders.path("preferences.json")))
        , _secure(serviceName())
    {
        appState = std::make_unique<AppState>(_prefs, _secure,
            RoutingRegionService(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()))));
        appState->load();
    }
    static QString serviceName()
    {
        return QStringLiteral("VelmoraPairingTest%1").arg(QCoreApplication::applicationPid());
    }
    void setLocalPort(quint16 port)
    {
        appState->saveMonitorSettings(appState->monitorSettings().copyWith({ .localNetworkPort = port }));
    }
    QByteArray preferencesText() const
    {
        QFile file(_folders.path("preferences.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    KeychainSecureStore &secureStore() { return _secure; }

    std::unique_ptr<AppState> appState;
};

QString keyringSearch(const QString &service)
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
        { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--unlock"), QStringLiteral("server"),
            service });
    lookup.waitForFinished(10000);
    return QString::fromUtf8(lookup.readAllStandardOutput() + lookup.readAllStandardError());
}

/// The engine's viewer, joined with what the saved item says and nothing else.
std::unique_ptr<LanViewer> watch(const StreamHistoryItem &item)
{
    auto viewer = std::make_unique<LanViewer>(item.serverWs(), QStringLiteral("pairing-viewer"), "pairing-device");
    viewer->client.connect(item.code(), Json { { "deviceName", "Kitchen tablet" }, { "deviceId", "pairing-device" } },
        QStringLiteral("viewer"), item.streamId());
    return viewer;
}

} // namespace

class TestPairingWithCamera : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void localCameraByItsAddressAndCode();
    void cloudCameraByHand();
};

void TestPairingWithCamera::localCameraByItsAddressAndCode()
{
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_KEYRING"))
        QSKIP("needs the suite's keyring (run through scripts/test.sh)");
    LanCamera camera;
    QVERIFY(camera.start(false));
    const AppState &cameraState = *camera.installation.appState;

    ViewerInstallation app;
    app.setLocalPort(camera.port); // both ends on the same configured port, as two default installations are
    PairingFlows flows(*app.appState);
    FlowWatcher seen(flows);

    // A wrong code: the camera's LAN server gives the pairing, its route lookup refuses the code.
    flows.manualLocalNetworkConnect();
    QVERIFY(seen.lastIs(PairingQuestion::Kind::LocalAddress));
    seen.last()->submit(QStringLiteral(" 127.0.0.1 "), uuidText(77));
    QTRY_VERIFY(!seen.snacks.isEmpty());
    QCOMPARE(seen.snacks, QStringList { "Camera not found. Check that it is still streaming." });
    QVERIFY(app.appState->history().isEmpty());

    // Its address without a port and its code: a local camera at the address the route answer gives.
    flows.manualLocalNetworkConnect();
    seen.last()->submit(QStringLiteral("127.0.0.1"), cameraState.sourcePairingCode());
    QTRY_VERIFY(!seen.viewers.isEmpty());
    QCOMPARE(seen.notices, QStringList { "Camera added" });
    const StreamHistoryItem item = seen.viewers.first();
    QCOMPARE(item.connectionMethod(), "local");
    QCOMPARE(item.streamId(), cameraState.sourceStreamId());
    QCOMPARE(item.serverHttp(), QStringLiteral("http://127.0.0.1:%1").arg(camera.port));
    QCOMPARE(item.serverWs(), QStringLiteral("ws://127.0.0.1:%1/ws").arg(camera.port));
    QCOMPARE(app.appState->history().size(), 1);

    // The code is in the keyring, never in the preferences file.
    QVERIFY(keyringSearch(ViewerInstallation::serviceName()).contains(AppState::_historyCodeKey(item.streamId())));
    const QByteArray preferences = app.preferencesText();
    QVERIFY(preferences.contains(item.streamId().toUtf8()));
    QVERIFY(!preferences.contains(cameraState.sourcePairingCode().toUtf8()));

    // A viewer made from the saved item alone decodes the camera's picture.
    std::unique_ptr<LanViewer> viewer = watch(item);
    QTRY_VERIFY(viewer->frames() > 5);
    app.secureStore().remove(AppState::_historyCodeKey(item.streamId()));
}

void TestPairingWithCamera::cloudCameraByHand()
{
    CloudStandIn cloud;
    QVERIFY(cloud.start());
    CameraInstallation cameraSide(cloud.httpBase(), cloud.relayUrl());
    cameraSide.setSettings({ .showTimeOverlay = false,
        .requireViewerApproval = false,
        .cloudStreaming = true,
        .localNetworkStreaming = false });
    StreamScreenState camera(*cameraSide.appState);
    camera.setTiming(fastTiming());
    camera.setLoopbackIce(true); // both ends share this host's loopback, which ICE skips unless told
    QSignalSpy started(&camera, &StreamScreenState::startFinished);
    camera.initState();
    QVERIFY(started.wait(kTestWaitBackstopMs) || !started.isEmpty());
    QVERIFY(camera.signalingClient());

    CameraInstallation viewerSide(cloud.httpBase(), cloud.relayUrl());
    PairingFlows flows(*viewerSide.appState);
    FlowWatcher seen(flows);
    flows.manualConnect();
    seen.last()->submit(cameraSide.appState->sourceStreamId(), cameraSide.appState->sourcePairingCode());
    QTRY_VERIFY(!seen.viewers.isEmpty());
    const StreamHistoryItem item = seen.viewers.first();
    QCOMPARE(item.connectionMethod(), "cloud");
    QCOMPARE(item.serverHttp(), cloud.httpBase());
    QCOMPARE(item.serverWs(), cloud.relayUrl());
    QCOMPARE(seen.notices, QStringList { "Camera added" });

    std::unique_ptr<LanViewer> viewer = watch(item);
    QTRY_VERIFY(viewer->frames() > 5);
}

QTEST_GUILESS_MAIN(TestPairingWithCamera)
#include "tst_pairing_with_camera.moc"
