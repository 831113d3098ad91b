// The camera station on a computer without a keychain (no D-Bus session at all), against the same camera with the
// suite's keyring: it starts on its stored settings, its QR carries a pairing code, its LAN link plays in headless
// Chromium, and its route switches and stream id come back at the next start. Only the code is of one run.
#include <QtTest>

#include "camera_test_fixture.h"
#include "core/app_localizations.h"
#include "features/streaming/sheets/pairing_sheet_state.h"
#include "platform/keychain_secure_store.h"
#include "support/child_test_run.h"
#include "support/devtools_browser.h"
#include "support/keychainless_session.h"

namespace {

const QString kPlaying = QStringLiteral("document.getElementById('statusBox').textContent === 'Live' && "
                                        "document.getElementById('video').currentTime > 0.5");

/// One run of the app on the installation's folders: its own secure store, as each process has.
struct AppRun
{
    AppRun(PreferenceStore &prefs, const QString &keychainService)
        : keychain(keychainService)
        , appState(prefs, keychain, RoutingRegionService(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()))))
    {
        appState.load();
    }

    KeychainSecureStore keychain;
    AppState appState;
};

/// The code in the QR's single-route link (`code=`) or in its payload (`"c"`).
QString codeInQr(const QString &qr)
{
    const QUrlQuery query(QUrl(qr).query());
    if (query.hasQueryItem(QStringLiteral("code")))
        return query.queryItemValue(QStringLiteral("code"));
    const std::optional<Json> payload = tryParseJson(qr.toUtf8());
    return payload && payload->is_object() ? textOf(*payload, "c") : QString();
}

} // namespace

class TestCameraWithoutKeychain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cameraRunsAndKeepsItsRoutes_data();
    void cameraRunsAndKeepsItsRoutes();
};

void TestCameraWithoutKeychain::cameraRunsAndKeepsItsRoutes_data()
{
    QTest::addColumn<bool>("keyring");
    QTest::newRow("no D-Bus session") << false;
    QTest::newRow("the suite's keyring") << true;
}

void TestCameraWithoutKeychain::cameraRunsAndKeepsItsRoutes()
{
    QFETCH(bool, keyring);
    if (!DevToolsBrowser::isInstalled())
        QSKIP("chromium is not installed");
    if (keyring && !qEnvironmentVariableIsSet("VELMORA_TEST_KEYRING"))
        QSKIP("needs the suite's keyring (run through scripts/test.sh)");
    if (!keyring && !ChildTestRun::isChild()) {
        KeychainlessSession session(KeychainlessSession::Kind::NoBusNoDisplay);
        QVERIFY2(session.error().isEmpty(), qPrintable(session.error()));
        const ChildTestRun::Result child = ChildTestRun::run(session.environment(), 150000);
        QVERIFY2(child.passed, child.output.constData());
        return;
    }
    TempAppFolders folders;
    qputenv("VELMORA_API_BASE", QStringLiteral("http://127.0.0.1:%1").arg(closedPort()).toUtf8());
    qputenv("VELMORA_RELAY_URL", QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()).toUtf8());
    PreferenceStore prefs = PreferenceStore::open(folders.path(QStringLiteral("preferences.json")));
    const QString service = QStringLiteral("VelmoraCameraTest-%1").arg(QCoreApplication::applicationPid());
    auto forgetCode = qScopeGuard([&] { KeychainSecureStore(service).remove(QStringLiteral("sourcePairingCode")); });
    const quint16 port = closedPort();
    QString streamId;
    QString code;
    {
        AppRun run(prefs, service);
        QCOMPARE(run.appState.keepsSecretsForThisRunOnly(), !keyring);
        run.appState.markStreamHelpSeen();
        run.appState.saveMonitorSettings(run.appState.monitorSettings().copyWith(
            {.showTimeOverlay = false, .requireViewerApproval = false, .localNetworkPort = port}));
        StreamScreenState camera(run.appState);
        camera.setTiming(fastTiming());
        camera.setLoopbackIce(true);
        QSignalSpy finished(&camera, &StreamScreenState::startFinished);
        QSignalSpy snackBars(&camera, &StreamScreenState::snackBarRequested);
        camera.initState();
        QVERIFY(finished.wait(kTestWaitBackstopMs) || !finished.isEmpty());
        QVERIFY(camera.hasLocalStream());

        // The user switches the cloud off and the local network on.
        QVERIFY(settle(camera._setConnectionModes(false, false, false, true)));
        QVERIFY(camera.lanServerRunning());
        const QString notice = AppLocalizations(QStringLiteral("en")).t(QStringLiteral("pairingCodesForThisRunOnly"));
        QTRY_COMPARE(snackBars.count(QVariantList {notice}), keyring ? 0 : 1);

        PairingSheetState *sheet = camera._showPairingSheet();
        QVERIFY(sheet);
        code = codeInQr(sheet->qrContent());
        QVERIFY2(!code.isEmpty(), qPrintable(sheet->qrContent()));
        QCOMPARE(code, run.appState.sourcePairingCode());
        streamId = run.appState.sourceStreamId();

        DevToolsBrowser browser;
        QVERIFY2(browser.start(), qPrintable(browser.error()));
        QVERIFY(browser.navigate(QStringLiteral("http://127.0.0.1:%1/watch/%2?code=%3").arg(port).arg(streamId, code)));
        QVERIFY2(browser.waitUntil(kPlaying),
            browser.evaluate(QStringLiteral("document.getElementById('statusBox').textContent")).dump().c_str());
        camera.dispose();
    }

    // The next start: the routes the user chose and the same stream; the code only where a keychain kept it.
    AppRun restarted(prefs, service);
    const BabyMonitorSettings &settings = restarted.appState.monitorSettings();
    QVERIFY(!settings.cloudStreaming());
    QVERIFY(settings.localNetworkStreaming());
    QCOMPARE(settings.localNetworkPort(), int(port));
    QCOMPARE(restarted.appState.sourceStreamId(), streamId);
    QVERIFY(!restarted.appState.sourcePairingCode().isEmpty());
    QCOMPARE(restarted.appState.sourcePairingCode() == code, keyring);
}

QTEST_MAIN(TestCameraWithoutKeychain)
#include "tst_camera_without_keychain.moc"
