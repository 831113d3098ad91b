#include <QSignalSpy>
#include <QtTest>

#include "camera_test_fixture.h"
#include "platform/media/media_runtime.h"
#include "services/server/server_api.h"
#include "support/cloud_stand_in.h"

namespace {

QList<Json> sheetEvents(const QString &httpBase, const AppState &appState)
{
    QList<Json> events;
    for (const EventLogEntry &entry : activityOf(httpBase, appState)) {
        if (entry.type() == "monitor_command_applied" && entry.data().value("command", "") == "stream_settings")
            events.append(entry.data());
    }
    return events;
}

} // namespace

/// The camera's side of its settings sheet, on a running camera with a LAN viewer (cloud route off, so events go to
/// the API stand-in).
class TestStreamSettingsApply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { MediaRuntime::requestTestSource(true); }

    void applyReachesTheCameraAndItsViewers()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
        installation.setSettings({ .showTimeOverlay = false,
            .cloudStreaming = false,
            .localNetworkStreaming = true,
            .localNetworkPort = closedPort() });
        AppState &appState = *installation.appState;
        QVERIFY(allocateEarlier(cloud.httpBase(), appState));
        StreamScreenState camera(appState);
        camera.setViewerHandler(std::make_shared<RecordingViewerHandler>());
        StreamScreenState::Timing timing = fastTiming();
        timing.statusIntervalMs = 60'000; // only the statuses the sheet causes
        camera.setTiming(timing);
        QSignalSpy started(&camera, &StreamScreenState::startFinished);
        camera.initState();
        QVERIFY(started.wait(kTestWaitBackstopMs) || !started.isEmpty());
        SignallingViewer viewer(QStringLiteral("ws://127.0.0.1:%1/ws").arg(camera.lanServerInfo()->port()),
            QStringLiteral("lan-viewer"));
        viewer.join(camera.session()->code(), camera.session()->streamId());
        QTRY_VERIFY(!viewer.ofType("registered").empty());
        QTest::qWait(200);

        // Closed without Apply (Escape): nothing is stored, logged or sent.
        StreamVideoSettingsSheetState *sheet = camera._showStreamSettingsSheet();
        sheet->setRotationQuarterTurns(1);
        sheet->setNightMode(true);
        const size_t statusesBefore = viewer.ofType("status").size();
        sheet->dismiss();
        QTest::qWait(400);
        QCOMPARE(viewer.ofType("status").size(), statusesBefore);
        QCOMPARE(appState.monitorSettings().streamVideoSettings().rotationQuarterTurns(), 0);
        QVERIFY(!appState.monitorSettings().nightMode());
        QVERIFY(sheetEvents(cloud.httpBase(), appState).isEmpty());

        // A save that fails keeps the sheet open, and the settings in force stay as they were.
        sheet = camera._showStreamSettingsSheet();
        sheet->setRequireViewerApproval(false);
        installation.secureStore().setFailing(true);
        sheet->apply();
        installation.secureStore().setFailing(false);
        QVERIFY(sheet->isShown());
        QVERIFY(!sheet->errorText().isEmpty());
        QVERIFY(appState.monitorSettings().requireViewerApproval());
        sheet->dismiss();

        // A new sheet; a viewer's lullaby command stores a volume while it is open.
        sheet = camera._showStreamSettingsSheet();
        QCOMPARE(sheet->rotationQuarterTurns(), 0);
        sheet->setRotationQuarterTurns(1);
        sheet->setSaturation(0.0);
        sheet->setNightMode(true);
        sheet->setSoundSensitivity(0.85);
        installation.setSettings({ .lullabyVolume = 0.2 });
        sheet->apply();
        QVERIFY(!sheet->isShown());

        // The next status carries the new image settings and night mode.
        QTRY_VERIFY(viewer.ofType("status").size() > statusesBefore);
        const Json status = viewer.ofType("status").back();
        QCOMPARE(status.at("streamVideoSettings").at("rotationQuarterTurns").get<int>(), 1);
        QCOMPARE(status.at("streamVideoSettings").at("saturation").get<double>(), 0.0);
        QCOMPARE(status.at("nightMode").get<bool>(), true);
        QVERIFY(std::abs(status.at("soundThreshold").get<double>() - 0.15) < 1e-9);
        QCOMPARE(camera.soundThreshold(), status.at("soundThreshold").get<double>());

        // Stored: the image settings with the camera's store, the sheet's fields, and the viewer's volume kept.
        const BabyMonitorSettings &stored = appState.monitorSettings();
        QCOMPARE(stored.streamVideoSettings().rotationQuarterTurns(), 1);
        QCOMPARE(stored.streamVideoSettings().saturation(), 0.0);
        QCOMPARE(stored.nightMode(), true);
        QCOMPARE(stored.soundSensitivity(), 0.85);
        QCOMPARE(stored.lullabyVolume(), 0.2);

        // One event with the image settings now in force.
        QList<Json> events;
        QTRY_COMPARE((events = sheetEvents(cloud.httpBase(), appState)).size(), 1);
        QCOMPARE(keysOf(events.first()), QStringList({ "sourceClientId", "command", "options" }));
        QCOMPARE(events.first().at("options").at("rotationQuarterTurns").get<int>(), 1);
        QCOMPARE(events.first().at("options"), stored.streamVideoSettings().toJson());
        camera.dispose();
    }

    void changesMadeMeanwhileByViewersStay()
    {
        // Image settings a viewer's command put in force while the sheet was open are kept where the sheet did not
        // touch them.
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
        installation.setSettings({ .showTimeOverlay = false,
            .cloudStreaming = false,
            .localNetworkStreaming = true,
            .localNetworkPort = closedPort() });
        AppState &appState = *installation.appState;
        StreamScreenState camera(appState);
        camera.setViewerHandler(std::make_shared<RecordingViewerHandler>());
        camera.setTiming(fastTiming());
        QSignalSpy started(&camera, &StreamScreenState::startFinished);
        camera.initState();
        QVERIFY(started.wait(kTestWaitBackstopMs) || !started.isEmpty());

        StreamVideoSettingsSheetState *sheet = camera._showStreamSettingsSheet();
        sheet->setFlipHorizontal(true);
        // Meanwhile the image settings in force change (as a "stream_settings" command does), brightness only.
        QVERIFY(settle(camera._applyStreamSettingsSheetResult(Json { { "brightness", 1.3 } })));
        sheet->apply();
        QTRY_COMPARE(appState.monitorSettings().streamVideoSettings().flipHorizontal(), true);
        QCOMPARE(appState.monitorSettings().streamVideoSettings().brightness(), 1.3);
        camera.dispose();
    }
};

QTEST_MAIN(TestStreamSettingsApply)
#include "tst_stream_settings_apply.moc"
