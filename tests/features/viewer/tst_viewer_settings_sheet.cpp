#include <functional>

#include <QtTest>

#include "features/viewer/settings/viewer_settings_sheet_state.h"
#include "viewer_test_fixture.h"

namespace {

using Edit = std::function<void(ViewerSettingsSheetState &)>;

// What the camera last reported: zoomed in, with a danger zone and a motion area of its own.
Json cameraSettings()
{
    return StreamVideoSettings()
        .copyWith({ .motionRegionLeft = 0.2,
            .motionRegionWidth = 0.5,
            .dangerZoneEnabled = true,
            .dangerZones = QList<StreamVideoZone> { StreamVideoZone(0.1, 0.1, 0.2, 0.2) },
            .enablePinchZoom = true,
            .cameraZoom = 3.0 })
        .toJson();
}

Json status(const Json &settings)
{
    return Json { { "type", "status" }, { "viewers", 2 }, { "batteryPercent", 80 }, { "streamVideoSettings", settings } };
}

/// A viewer registered on a test carrier, which keeps every frame the viewer sends.
struct SettingsSession
{
    explicit SettingsSession(const char *method = "local")
    {
        state = viewer.open(viewer.save({ .name = "Nursery", .streamId = "s-1", .code = "123456",
            .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl(), .connectionMethod = method }));
        state->initState();
        state->handleFirstFrame();
        sheet.setScreenState(state.get());
    }
    ~SettingsSession() { state->dispose(); }
    bool registered()
    {
        return QTest::qWaitFor([this] { return carrier.types().contains("register"); }, kTestWaitBackstopMs);
    }
    /// The options of every "stream_settings" command the camera was sent, once a later probe command has come:
    /// anything sent before the probe has arrived by then.
    std::vector<Json> sentSettings()
    {
        state->_sendMonitorCommand(QStringLiteral("stop_video"));
        if (!QTest::qWaitFor([this] { return lastCommand() == "stop_video"; }, kTestWaitBackstopMs))
            return { Json("no probe") };
        std::vector<Json> sent;
        for (const Json &frame : carrier.frames) {
            if (frame.value("type", "") == "monitor-command" && frame.value("command", "") == "stream_settings")
                sent.push_back(frame.value("options", Json::object()));
        }
        return sent;
    }
    std::string lastCommand() const
    {
        for (auto it = carrier.frames.rbegin(); it != carrier.frames.rend(); ++it) {
            if (it->value("type", "") == "monitor-command")
                return it->value("command", "");
        }
        return {};
    }

    ViewerInstallation viewer;
    TestCarrier carrier;
    std::unique_ptr<ViewerScreenState> state;
    ViewerSettingsSheetState sheet;
};

QStringList pillLabels(const ViewerScreenState &state)
{
    QStringList labels;
    for (const QVariant &line : state.statusPillLines())
        labels.append(line.toMap().value("labelKey").toString());
    return labels;
}

} // namespace

Q_DECLARE_METATYPE(Edit)

/// The viewer's stream settings sheet on a viewer registered at a test carrier: the display switches act at once
/// and are never sent; Apply sends the camera just what the user changed (everything after Reset) and the screen
/// shows it at once; a custom server's camera gets nothing.
class TestViewerSettingsSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void displaySwitchesActAtOnceAndAreNeverSent()
    {
        SettingsSession session;
        QVERIFY(session.registered());
        session.state->_handleStatus(status(cameraSettings()));
        session.sheet.copyFromScreen();
        QVERIFY(session.sheet.showBattery());
        QCOMPARE(pillLabels(*session.state), QStringList({ "status", "viewers", "battery", "connection" }));

        QSignalSpy changed(session.state.get(), &ViewerScreenState::changed);
        session.sheet.setShowBattery(false);
        session.sheet.setShowQuality(false);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(pillLabels(*session.state), QStringList({ "viewers", "connection" }));
        // Reset leaves the display alone, and an edit dropped by closing the sheet is never sent.
        session.sheet.setRotationQuarterTurns(2);
        session.sheet.reset();
        QVERIFY(!session.sheet.showBattery());
        QVERIFY(session.sentSettings().empty());

        // Opened again, the sheet shows the screen's choice, and the camera's settings, not the dropped edit.
        session.sheet.copyFromScreen();
        QVERIFY(!session.sheet.showBattery());
        QVERIFY(!session.sheet.showQuality());
        QVERIFY(session.sheet.showViewers());
        QCOMPARE(session.sheet.cameraZoom(), 3.0);
        QCOMPARE(session.sheet.rotationQuarterTurns(), 0);
        // The alert choices, which share the screen's options, are left as they were.
        QVERIFY(!session.state->options.soundAlertEnabled);
    }

    void applySendsWhatChanged_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("sent"); // the options as JSON text; empty when nothing is sent
        QTest::newRow("nothing") << Edit([](ViewerSettingsSheetState &) {}) << QString();
        QTest::newRow("changed and changed back") << Edit([](ViewerSettingsSheetState &s) {
            s.setFlipVertical(true);
            s.setFlipVertical(false);
        }) << QString();
        QTest::newRow("rotation 90") << Edit([](ViewerSettingsSheetState &s) { s.setRotationQuarterTurns(1); })
                                     << R"({"rotationQuarterTurns":1})";
        QTest::newRow("tuning, clamped, in the record's order") << Edit([](ViewerSettingsSheetState &s) {
            s.setSaturation(2.7);
            s.setBrightness(1.25);
            s.setFlipHorizontal(true);
        }) << R"({"flipHorizontal":true,"brightness":1.25,"saturation":2.0})";
        QTest::newRow("pinch zoom off at zoom 3") << Edit([](ViewerSettingsSheetState &s) { s.setEnablePinchZoom(false); })
                                                  << R"({"enablePinchZoom":false,"cameraZoom":1.0})";
        QTest::newRow("pinch zoom off and on keeps 1.0, the slider does nothing meanwhile")
            << Edit([](ViewerSettingsSheetState &s) {
                   s.setEnablePinchZoom(false);
                   s.setCameraZoom(4.0);
                   QCOMPARE(s.cameraZoom(), 1.0);
                   s.setEnablePinchZoom(true);
               })
            << R"({"enablePinchZoom":true,"cameraZoom":1.0})";
        QTest::newRow("zoom slider") << Edit([](ViewerSettingsSheetState &s) { s.setCameraZoom(4.5); })
                                     << R"({"enablePinchZoom":true,"cameraZoom":4.5})";
        QTest::newRow("reset sends all sixteen defaults")
            << Edit([](ViewerSettingsSheetState &s) { s.reset(); }) << dumpJson(StreamVideoSettings().toJson());
        QTest::newRow("reset, then an edit: still all sixteen") << Edit([](ViewerSettingsSheetState &s) {
            s.reset();
            s.setRotationQuarterTurns(3);
        }) << dumpJson(StreamVideoSettings().copyWith({ .rotationQuarterTurns = 3 }).toJson());
    }
    void applySendsWhatChanged()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, sent);
        SettingsSession session;
        QVERIFY(session.registered());
        session.state->_handleStatus(status(cameraSettings()));
        session.sheet.copyFromScreen();
        QSignalSpy applied(&session.sheet, &ViewerSettingsSheetState::applied);
        edit(session.sheet);
        const StreamVideoSettings edited = session.sheet.settings();
        session.sheet.apply();
        QCOMPARE(applied.size(), 1);
        // The screen shows the result at once, before any status confirms it.
        QVERIFY(session.state->cameraStatus().streamVideoSettings == edited);

        const std::vector<Json> commands = session.sentSettings();
        if (sent.isEmpty()) {
            QVERIFY(commands.empty());
            return;
        }
        QCOMPARE(commands.size(), size_t(1));
        QCOMPARE(dumpJson(commands.front()), sent);
    }

    void aStatusWhileOpenKeepsWhatItBrought()
    {
        SettingsSession session;
        QVERIFY(session.registered());
        session.sheet.copyFromScreen(); // before any status: the defaults
        // Meanwhile the camera's own sheet set danger zones and a zoom.
        session.state->_handleStatus(status(cameraSettings()));
        session.sheet.setBrightness(0.75);
        session.sheet.apply();
        const StreamVideoSettings shown = session.state->cameraStatus().streamVideoSettings;
        QCOMPARE(shown.brightness(), 0.75);
        QVERIFY(shown.dangerZoneEnabled());
        QCOMPARE(shown.dangerZones().size(), 1);
        QCOMPARE(shown.cameraZoom(), 3.0);
        const std::vector<Json> commands = session.sentSettings();
        QCOMPARE(commands.size(), size_t(1));
        QCOMPARE(dumpJson(commands.front()), QStringLiteral(R"({"brightness":0.75})"));
    }

    void aCustomCameraGetsItsExplanation()
    {
        SettingsSession session("custom");
        QSignalSpy dialogs(session.state.get(), &ViewerScreenState::customMediaOnlyDialogRequested);
        session.sheet.copyFromScreen();
        session.sheet.setRotationQuarterTurns(1);
        session.sheet.apply();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0).at(1).toString(), english("customStreamingMediaOnlyDisabled"));
        QCOMPARE(session.state->rotationQuarterTurns(), 1);
        QVERIFY(session.carrier.sockets.empty());
        QVERIFY(session.carrier.server.requests().isEmpty());
    }

    void statisticsBeforeTheFirstSample()
    {
        SettingsSession session;
        session.sheet.copyFromScreen();
        StreamStatisticsModel *rows = session.sheet.statistics();
        QCOMPARE(rows->rowCount(), 9);
        const QStringList suffixes { "/s", "/min", "/hour" };
        for (int row = 0; row < 9; ++row) {
            const QModelIndex index = rows->index(row);
            QCOMPARE(rows->data(index, StreamStatisticsModel::ValueRole).toString(),
                QStringLiteral("0 B") + suffixes[row / 3]);
        }
        QCOMPARE(rows->data(rows->index(8), StreamStatisticsModel::LabelRole).toString(), QStringLiteral("Total data/hour"));
        QCOMPARE(session.sheet.tabKeys(), QStringList({ "display", "orientation", "videoTuning", "statistics" }));
    }
};

QTEST_MAIN(TestViewerSettingsSheet)
#include "tst_viewer_settings_sheet.moc"
