#include <QtTest>

#include "features/viewer/settings/activity_log_model.h"
#include "features/viewer/settings/viewer_settings_sheet_state.h"
#include "services/local_network/local_lan_stream_server.h"
#include "viewer_media_fixture.h"

namespace {

/// A viewer peer whose statistics can be told to answer with no reports at all.
class ReportlessPeer : public ViewerPeer
{
public:
    ReportlessPeer(const Config &config, QObject *parent, std::shared_ptr<bool> noReports)
        : ViewerPeer(config, parent)
        , _noReports(std::move(noReports))
    {
    }

protected:
    void amendStats(QList<QVariantMap> &reports) const override
    {
        ViewerPeer::amendStats(reports);
        if (*_noReports)
            reports.clear();
    }

private:
    std::shared_ptr<bool> _noReports;
};

struct Row
{
    QString icon;
    QString title;
    QString subtitle;
};

QList<Row> rowsOf(const ActivityLogModel &model)
{
    QList<Row> rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        rows.append({ model.data(index, ActivityLogModel::IconNameRole).toString(),
            model.data(index, ActivityLogModel::TitleRole).toString(),
            model.data(index, ActivityLogModel::SubtitleRole).toString() });
    }
    return rows;
}

std::optional<Row> rowTitled(const QList<Row> &rows, const QString &title, const QString &detail = {})
{
    for (const Row &row : rows) {
        if (row.title == title && row.subtitle.contains(detail))
            return row;
    }
    return std::nullopt;
}

const StreamVideoZone kZone(0.1, 0.2, 0.3, 0.3);

} // namespace

/// The stream settings sheet and the activity log of a viewer watching the real camera station (test sources)
/// over its LAN server, and the activity log of a cloud camera on the stand-in.
class TestViewerSettingsWithCamera : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsReachTheCamera()
    {
        ViewerInstallation viewer;
        LanCamera camera;
        QVERIFY(camera.start(false));
        // This test sends a burst of commands, each logged by a request to the camera's LAN server, and polls its
        // log: on a loaded machine they can come within one window of the server's per-address limit, which then
        // refuses (and so loses) a command's entry. Every request here opens a window of its own; the limit itself
        // is the LAN server's tests' business.
        qint64 serverClock = 0;
        camera.state->lanServer()->setClock([&serverClock] { return serverClock += LanRateLimiter::kWindowMs; });
        const AppState &cameraApp = *camera.installation.appState;
        const QString httpBase = QStringLiteral("http://127.0.0.1:%1").arg(camera.port);
        auto state = viewer.open(viewer.save({ .name = "Nursery",
            .streamId = cameraApp.sourceStreamId(),
            .code = cameraApp.sourcePairingCode(),
            .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(camera.port),
            .serverHttp = httpBase,
            .connectionMethod = "local" }));
        QSignalSpy answered(state.get(), &ViewerScreenState::offerAnswered);
        const auto noReports = std::make_shared<bool>(false);
        state->setLoopbackIce(true);
        state->setPeerFactory([noReports](const WebRtcPeer::Config &config, QObject *parent) -> ViewerPeer * {
            return new ReportlessPeer(config, parent, noReports);
        });
        state->initState();
        state->handleFirstFrame();
        QVERIFY(answered.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(framesOf(*state) > 5);
        ViewerSettingsSheetState sheet;
        sheet.setScreenState(state.get());
        ActivityLogModel log;
        log.setScreenState(state.get());

        const auto fetchLog = [&state, &log] {
            bool done = false;
            state->_refreshActivity([&done] { done = true; });
            QTRY_VERIFY(done);
            log.copyFromScreen();
        };

        // The log of the camera's LAN server: this viewer's join.
        fetchLog();
        QVERIFY(rowTitled(rowsOf(log), "Viewer connected"));
        QCOMPARE(rowTitled(rowsOf(log), "Viewer connected")->icon, QStringLiteral("visibility"));

        // The statistics tab: the rates of the last sample, once there have been two.
        QTRY_VERIFY(state->audioKbps() > 0 && state->videoKbps() > 0);
        sheet.copyFromScreen();
        const QString audio = sheet.statistics()->data(sheet.statistics()->index(0), StreamStatisticsModel::ValueRole).toString();
        const QString video = sheet.statistics()->data(sheet.statistics()->index(1), StreamStatisticsModel::ValueRole).toString();
        QVERIFY2(audio.endsWith("/s") && !audio.startsWith("0 B"), qPrintable(audio));
        QVERIFY2(video.endsWith("/s") && !video.startsWith("0 B"), qPrintable(video));
        // An answer without reports is a sample too: the rates fall to 0 instead of staying as they were.
        *noReports = true;
        QTRY_VERIFY(state->audioKbps() == 0 && state->videoKbps() == 0);
        *noReports = false;
        QTRY_VERIFY(state->audioKbps() > 0 && state->videoKbps() > 0);

        // Rotation 90: the camera stores a quarter turn and its next status tells the viewer.
        sheet.copyFromScreen();
        sheet.setRotationQuarterTurns(1);
        sheet.apply();
        QTRY_COMPARE(camera.state->rotationQuarterTurns(), 1);
        QCOMPARE(cameraApp.monitorSettings().streamVideoSettings().rotationQuarterTurns(), 1);
        state->setStreamVideoSettings(StreamVideoSettings()); // forget the local copy: only a status brings it back
        QTRY_COMPARE(state->rotationQuarterTurns(), 1);

        // A danger zone and a zoom set at the camera survive the viewer's brightness.
        camera.state->_applyStreamSettings(Json { { "dangerZoneEnabled", true },
            { "dangerZones", Json::array({ kZone.toJson() }) }, { "cameraZoom", 3.0 } }, false);
        QTRY_VERIFY(state->cameraStatus().streamVideoSettings.dangerZones().size() == 1);
        sheet.copyFromScreen();
        sheet.setBrightness(1.3);
        sheet.apply();
        QTRY_COMPARE(camera.state->brightness(), 1.3);
        QCOMPARE(camera.state->streamVideoSettings().dangerZones(), QList<StreamVideoZone>({ kZone }));
        QVERIFY(camera.state->streamVideoSettings().dangerZoneEnabled());
        QCOMPARE(camera.state->rotationQuarterTurns(), 1);

        // Pinch zoom off at zoom 3: the camera's zoom goes back to 1.
        QTRY_COMPARE(state->cameraStatus().streamVideoSettings.cameraZoom(), 3.0);
        sheet.copyFromScreen();
        sheet.setEnablePinchZoom(false);
        sheet.apply();
        QTRY_VERIFY(!camera.state->pinchZoomEnabled());
        QCOMPARE(camera.state->cameraZoom(), 1.0);

        // A display switch and a dropped rotation send nothing (the camera took the probe sent after them, and still
        // has its quarter turn); the pill keeps the choice.
        sheet.copyFromScreen();
        sheet.setShowViewers(false);
        sheet.setRotationQuarterTurns(3);
        // A probe behind anything sent so far: once the camera has taken it, it has taken whatever came before.
        state->_sendMonitorCommand(QStringLiteral("screen_blackout"), Json { { "enabled", true } });
        QTRY_VERIFY(camera.state->screenBlackout());
        QVERIFY(!state->options.showViewers);
        QCOMPARE(camera.state->rotationQuarterTurns(), 1);

        // Reset and Apply: the camera's zones and everything else return to the defaults.
        sheet.copyFromScreen();
        sheet.reset();
        sheet.apply();
        QTRY_VERIFY(camera.state->streamVideoSettings() == StreamVideoSettings());
        QVERIFY(cameraApp.monitorSettings().streamVideoSettings().dangerZones().isEmpty());
        QVERIFY(!state->options.showViewers);

        // A command of this viewer shows in the log once it has been fetched again.
        state->_sendMonitorCommand(QStringLiteral("white_noise"), Json { { "volume", 0.4 } });
        const auto fetchedRow = [&] {
            fetchLog();
            return rowTitled(rowsOf(log), "Viewer command", "Command: white_noise");
        };
        QTRY_VERIFY(fetchedRow());
        const std::optional<Row> command = fetchedRow();
        QVERIFY(command);
        QCOMPARE(command->icon, QStringLiteral("tune"));
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d - Command: white_noise$").match(command->subtitle).hasMatch(),
            qPrintable(command->subtitle));
        state->dispose();
    }

    void aLongLogShowsItsNewestFifty()
    {
        CloudStandIn standIn;
        QVERIFY(standIn.start());
        ViewerInstallation viewer(standIn.httpBase(), standIn.relayUrl());
        CameraInstallation camera(standIn.httpBase(), standIn.relayUrl());
        const AppState &cameraApp = *camera.appState;
        QVERIFY(allocateEarlier(standIn.httpBase(), cameraApp));
        const ServerApi api(standIn.httpBase());
        for (int i = 0; i < 120; ++i) {
            QVERIFY(settle(api.logEvent(cameraApp.sourcePairingCode(), Json { { "command", "c" + std::to_string(i) } },
                cameraApp.sourceStreamId(), QStringLiteral("monitor_command"))));
        }
        auto state = viewer.open(viewer.save({ .name = "Nursery",
            .streamId = cameraApp.sourceStreamId(),
            .code = cameraApp.sourcePairingCode(),
            .serverWs = standIn.relayUrl(),
            .serverHttp = standIn.httpBase(),
            .connectionMethod = "cloud" }));
        state->initState();
        bool done = false;
        state->_refreshActivity([&done] { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(state->activityEvents().size() > 50);
        ActivityLogModel log;
        log.setScreenState(state.get());
        const QList<Row> rows = rowsOf(log);
        QCOMPARE(rows.size(), 50);
        QVERIFY2(rows.first().subtitle.endsWith("Command: c119"), qPrintable(rows.first().subtitle));
        QVERIFY2(rows.last().subtitle.endsWith("Command: c70"), qPrintable(rows.last().subtitle));
        state->dispose();
    }
};

QTEST_MAIN(TestViewerSettingsWithCamera)
#include "tst_viewer_settings_with_camera.moc"
