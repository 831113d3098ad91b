#include <QtTest>

#include "features/viewer/sheets/camera_switch_state.h"
#include "features/viewer/sheets/lullaby_sheet_state.h"
#include "features/viewer/sheets/night_light_sheet_state.h"
#include "features/viewer/sheets/video_sheet_state.h"
#include "features/viewer/sheets/white_noise_sheet_state.h"
#include "viewer_test_fixture.h"

namespace {

const QString kId = QStringLiteral("dQw4w9WgXcQ");

QString watchLink(const QString &id)
{
    return QStringLiteral("https://www.youtube.com/watch?v=") + id;
}

} // namespace

/// The camera sheets' states on a viewer screen whose camera is a test carrier: what each result stores, and the
/// exact command it sends (or that it sends none).
class TestViewerSheetStates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        _viewer = std::make_unique<ViewerInstallation>();
        _carrier = std::make_unique<TestCarrier>();
        _state = _viewer->open(_viewer->save({ .name = "Nursery", .streamId = "s-1", .code = "123456",
            .serverWs = _carrier->wsUrl(), .serverHttp = _carrier->httpUrl(), .connectionMethod = "local" }));
        _state->initState();
        _state->handleFirstFrame();
        QTRY_VERIFY(_carrier->types().contains("register"));
    }
    void cleanup()
    {
        _state->dispose();
        _state.reset();
        _carrier.reset();
        _viewer.reset();
    }

    void nightLightOpensWithTheStoredChoice()
    {
        changeSettings({ .nightLightMode = QStringLiteral("Screen"), .nightLightBrightness = 3.0,
            .nightLightColor = 0x00FFA500,
            .recentNightLightColors = QList<qint64> { 0x00FFFFFF, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004,
                0xFF000005, 0xFF000006 } });
        NightLightSheetState sheet;
        sheet.setScreenState(_state.get());
        sheet.load();
        // Only exactly "screen" is the screen light; the brightness is brought into its range; the colour keeps
        // its stored alpha; transparent colours are not offered and five at most are.
        QCOMPARE(sheet.mode(), QStringLiteral("flashlight"));
        QCOMPARE(sheet.brightness(), 1.0);
        QCOMPARE(sheet.color().rgba(), QRgb(0x00FFA500));
        QCOMPARE(sheet.recentColors().size(), 5);
        QCOMPARE(sheet.recentColors().first().rgba(), QRgb(0xFF000001));
        QCOMPARE(sheet.previewColor(), QColor(Qt::white));

        changeSettings({ .nightLightMode = QStringLiteral("screen"), .nightLightBrightness = 0.0 });
        sheet.load();
        QVERIFY(sheet.screenMode());
        QCOMPARE(sheet.brightness(), 0.05);
        QCOMPARE(sheet.previewColor().rgba(), QRgb(0x00FFA500));

        // A picked colour goes to the front of the sheet's recent colours at once; a preset does not.
        sheet.takePickedColor(QColor::fromRgba(0xFF123456));
        QCOMPARE(sheet.recentColors().first().rgba(), QRgb(0xFF123456));
        QCOMPARE(sheet.recentColors().size(), 5);
        sheet.setColor(QColor::fromRgba(NightLightSheetState::kPresetColors.at(2)));
        QCOMPARE(sheet.recentColors().first().rgba(), QRgb(0xFF123456));
        QVERIFY(commands().empty());
    }

    void nightLightTurnOnStoresThenSendsAndOffKeepsTheSettings()
    {
        changeSettings({ .nightLightMode = QStringLiteral("screen"), .nightLightBrightness = 0.3,
            .nightLightColor = 0xFFFFFFFF,
            .recentNightLightColors = QList<qint64> { 0x00000009, 0xFF000001, 0xFFFFA500, 0xFF000002, 0xFF000003 } });
        NightLightSheetState sheet;
        sheet.setScreenState(_state.get());
        sheet.load();
        sheet.setMode(QStringLiteral("flashlight"));
        sheet.setBrightness(0.5);
        sheet.setColor(QColor::fromRgba(0xFFFFA500));
        sheet.turnOn();

        // The torch too stores and sends the working colour; the whole stored list goes behind it, the transparent
        // one made opaque, the repeat dropped, five kept.
        const BabyMonitorSettings &stored = _viewer->appState().monitorSettings();
        QCOMPARE(stored.nightLightMode(), QStringLiteral("flashlight"));
        QCOMPARE(stored.nightLightBrightness(), 0.5);
        QCOMPARE(stored.nightLightColor(), 0xFFFFA500LL);
        QCOMPARE(stored.recentNightLightColors(),
            QList<qint64>({ 0xFFFFA500, 0xFF000009, 0xFF000001, 0xFF000002, 0xFF000003 }));
        QVERIFY(_state->cameraStatus().nightLightActive);
        QTRY_COMPARE(commands().size(), size_t(1));
        QCOMPARE(textOf(commands().back(), "command"), QStringLiteral("night_light"));
        QCOMPARE(dumpJson(commands().back()["options"]), QStringLiteral(R"({"mode":"flashlight","brightness":0.5,"color":"#ffa500"})"));

        sheet.load();
        sheet.setMode(QStringLiteral("screen"));
        sheet.setBrightness(0.9);
        sheet.turnOff();
        QVERIFY(!_state->cameraStatus().nightLightActive);
        QTRY_COMPARE(commands().size(), size_t(2));
        QCOMPARE(keysOf(commands().back()), QStringList({ "type", "command", "from" }));
        QCOMPARE(textOf(commands().back(), "command"), QStringLiteral("night_light_off"));
        QCOMPARE(_viewer->appState().monitorSettings().nightLightMode(), QStringLiteral("flashlight"));
        QCOMPARE(_viewer->appState().monitorSettings().nightLightBrightness(), 0.5);
    }

    void lullabySheet()
    {
        _state->_handleStatus(Json::parse(
            R"({"type":"status","lullabies":[{"id":"a","name":"Moon"},{"id":"b"}],"selectedLullabyId":"zz"})"));
        LullabySheetState sheet;
        sheet.setScreenState(_state.get());
        sheet.load();
        // A choice the camera does not list falls back to its first lullaby; a nameless one keeps its id.
        QCOMPARE(sheet.selectedId(), QStringLiteral("a"));
        QCOMPARE(sheet.selectedIndex(), 0);
        QCOMPARE(sheet.items().size(), 2);

        // The slider sets the screen's volume at once; let go while nothing plays, it tells the camera nothing.
        sheet.setVolume(0.42);
        QCOMPARE(_state->lullabyVolume(), 0.42);
        QCOMPARE(sheet.volumePercent(), 42);
        sheet.releaseVolume(0.42);
        _state->_handleStatus(Json::parse(R"({"type":"status","lullabyPlaying":true})"));
        QVERIFY(sheet.playing());
        sheet.releaseVolume(0.42);
        QTRY_COMPARE(commands().size(), size_t(1));
        QCOMPARE(textOf(commands().back(), "command"), QStringLiteral("lullaby_volume"));
        QCOMPARE(dumpJson(commands().back()["options"]), QStringLiteral(R"({"volume":0.42})"));

        // Play with 15 minutes: saved, then the play form with its timer.
        sheet.setSelectedId(QStringLiteral("b"));
        sheet.setTimerMinutes(15);
        sheet.setTimerMinutes(7); // not a timer of the sheet
        QCOMPARE(sheet.timerMinutes(), 15);
        sheet.play();
        QCOMPARE(_viewer->appState().monitorSettings().selectedLullabyId(), QStringLiteral("b"));
        QCOMPARE(_viewer->appState().monitorSettings().lullabyVolume(), 0.42);
        QTRY_COMPARE(commands().size(), size_t(2));
        QCOMPARE(textOf(commands().back(), "command"), QStringLiteral("lullaby:b"));
        QCOMPARE(dumpJson(commands().back()["options"]),
            QStringLiteral(R"({"volume":0.42,"forcePlay":true,"timerSeconds":900})"));

        // The next opening starts from the screen's values; Stop sends only the volume and stop.
        sheet.setTimerMinutes(0);
        sheet.load();
        QCOMPARE(sheet.timerMinutes(), 15);
        QCOMPARE(sheet.selectedId(), QStringLiteral("b"));
        sheet.setTimerMinutes(0);
        sheet.stop();
        QTRY_COMPARE(commands().size(), size_t(3));
        QCOMPARE(dumpJson(commands().back()["options"]), QStringLiteral(R"({"volume":0.42,"stop":true})"));
        sheet._sendLullabyCommand();
        QTRY_COMPARE(commands().size(), size_t(4));
        QCOMPARE(dumpJson(commands().back()["options"]), QStringLiteral(R"({"volume":0.42,"forcePlay":true})"));

        // With no lullabies listed the drop-down offers the default one.
        ViewerInstallation other;
        auto fresh = other.open(other.save({ .name = "Other", .streamId = "s-2", .connectionMethod = "cloud" }));
        LullabySheetState empty;
        empty.setScreenState(fresh.get());
        QCOMPARE(empty.items().size(), 1);
        QCOMPARE(empty.items().first().toMap().value("id").toString(), QStringLiteral("default_lullaby"));
        QCOMPARE(empty.selectedIndex(), 0);
    }

    void whiteNoiseSheetSavesNothing()
    {
        const BabyMonitorSettings before = _viewer->appState().monitorSettings();
        WhiteNoiseSheetState sheet;
        sheet.setScreenState(_state.get());
        QCOMPARE(sheet.volume(), 0.65);
        sheet.setVolume(0.3);
        sheet.releaseVolume(0.3);
        _state->_handleStatus(Json::parse(R"({"type":"status","whiteNoisePlaying":true})"));
        sheet.releaseVolume(0.3);
        QTRY_COMPARE(commands().size(), size_t(1));
        QCOMPARE(textOf(commands().back(), "command"), QStringLiteral("white_noise"));
        QCOMPARE(dumpJson(commands().back()["options"]), QStringLiteral(R"({"volume":0.3,"forcePlay":true})"));

        sheet.setTimerMinutes(5);
        sheet.play();
        QTRY_COMPARE(commands().size(), size_t(2));
        QCOMPARE(dumpJson(commands().back()["options"]),
            QStringLiteral(R"({"volume":0.3,"forcePlay":true,"timerSeconds":300})"));
        sheet.stop();
        QTRY_COMPARE(commands().size(), size_t(3));
        QCOMPARE(dumpJson(commands().back()["options"]), QStringLiteral(R"({"volume":0.3,"stop":true})"));

        // A dismissed sheet keeps the slider's volume in the screen but not its timer.
        sheet.setVolume(0.8);
        sheet.setTimerMinutes(30);
        sheet.load();
        QCOMPARE(sheet.volume(), 0.8);
        QCOMPARE(sheet.timerMinutes(), 5);
        QCOMPARE(_viewer->appState().monitorSettings(), before);
    }

    void videoSheet()
    {
        QStringList eleven;
        for (int i = 0; i < 11; ++i)
            eleven.append(watchLink(QStringLiteral("video-id-%1").arg(i, 2, 10, QLatin1Char('0')).left(11)));
        eleven[3] = watchLink(kId);
        changeSettings({ .youtubeVideoHistory = eleven });
        VideoSheetState sheet;
        sheet.setResultDelayMs(20);
        sheet.setScreenState(_state.get());
        sheet.load();
        QCOMPARE(sheet.shownHistory(), eleven.mid(0, 5));
        QVERIFY(!sheet.videoActive());
        QSignalSpy handled(&sheet, &VideoSheetState::resultHandled);
        QSignalSpy rejected(&sheet, &VideoSheetState::invalidLinkRejected);

        // Nothing typed: nothing at all; "abc": only the snack bar.
        sheet.play(QStringLiteral("   "));
        QVERIFY(handled.wait(kTestWaitBackstopMs));
        sheet.play(QStringLiteral("abc"));
        QVERIFY(handled.wait(kTestWaitBackstopMs));
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(_viewer->appState().monitorSettings().youtubeVideoHistory(), eleven);

        // A short link: its watch link moves to the front, the history stays at ten.
        sheet.setRepeat(true);
        sheet.play(QStringLiteral(" https://youtu.be/") + kId + QStringLiteral("?t=4 "));
        QVERIFY(handled.wait(kTestWaitBackstopMs));
        const QStringList history = _viewer->appState().monitorSettings().youtubeVideoHistory();
        QCOMPARE(history.size(), 10);
        QCOMPARE(history.first(), watchLink(kId));
        QCOMPARE(history.count(watchLink(kId)), 1);
        QCOMPARE(history.mid(1), (eleven.mid(0, 3) + eleven.mid(4, 6)));
        QTRY_COMPARE(commands().size(), size_t(1));
        QCOMPARE(textOf(commands().back(), "command"), QStringLiteral("play_video"));
        QCOMPARE(dumpJson(commands().back()["options"]),
            QStringLiteral(R"({"videoId":"%1","url":"%2","repeat":true})").arg(kId, watchLink(kId)));

        // Stop is offered while the camera reports a video, and sends the bare command.
        _state->_handleStatus(Json::parse(
            QStringLiteral(R"({"type":"status","activeYoutubeVideoId":"%1","activeYoutubeRepeat":true})").arg(kId).toStdString()));
        sheet.setRepeat(false);
        sheet.load();
        QVERIFY(sheet.videoActive());
        QVERIFY(sheet.repeat());
        sheet.stopVideo();
        QVERIFY(handled.wait(kTestWaitBackstopMs));
        QTRY_COMPARE(commands().size(), size_t(2));
        QCOMPARE(keysOf(commands().back()), QStringList({ "type", "command", "from" }));
        QCOMPARE(textOf(commands().back(), "command"), QStringLiteral("stop_video"));

        // The screen closes while the result waits: nothing is sent.
        sheet.play(kId);
        _state->dispose();
        QVERIFY(handled.wait(kTestWaitBackstopMs));
        QCOMPARE(_viewer->appState().monitorSettings().youtubeVideoHistory(), history);
    }

    void cameraPickerAndSelfieDialog()
    {
        CameraSwitchState cameras;
        cameras.setScreenState(_state.get());
        QSignalSpy picker(&cameras, &CameraSwitchState::pickerRequested);
        QSignalSpy dialog(&cameras, &CameraSwitchState::selfieDialogRequested);
        QSignalSpy videoSheet(&cameras, &CameraSwitchState::videoSheetRequested);

        // One camera: the flip form, no picker.
        _state->_handleStatus(Json::parse(R"({"type":"status","cameras":[{"deviceId":"a","current":true}]})"));
        cameras.switchCamera();
        QTRY_COMPARE(commands().size(), size_t(1));
        QCOMPARE(keysOf(commands().back()), QStringList({ "type", "command", "from" }));
        QCOMPARE(textOf(commands().back(), "command"), QStringLiteral("switch_camera"));
        QVERIFY(picker.isEmpty());

        // Two: the picker; the current one is still sent by its id.
        _state->_handleStatus(Json::parse(R"({"type":"status","cameras":[{"deviceId":"a","current":true,
            "label":"Back"},{"deviceId":"b","selfie":true,"details":"USB"}]})"));
        QCOMPARE(cameras.cameras().size(), 2);
        cameras.switchCamera();
        QCOMPARE(picker.size(), 1);
        cameras.choose(QStringLiteral("a"));
        cameras.choose(QString());
        QTRY_COMPARE(commands().size(), size_t(2));
        QCOMPARE(dumpJson(commands().back()["options"]), QStringLiteral(R"({"deviceId":"a"})"));

        // Outside selfie mode: one dialog at a time; its switch sends the flip form even with two cameras.
        cameras.playVideo();
        cameras.playVideo();
        QCOMPARE(dialog.size(), 1);
        QVERIFY(cameras.selfieDialogOpen());
        cameras.switchToSelfie();
        cameras.selfieDialogClosed();
        QTRY_COMPARE(commands().size(), size_t(3));
        QCOMPARE(keysOf(commands().back()), QStringList({ "type", "command", "from" }));
        cameras.playVideo();
        QCOMPARE(dialog.size(), 2);
        cameras.selfieDialogClosed();
        QVERIFY(videoSheet.isEmpty());

        _state->_handleStatus(Json::parse(R"({"type":"status","selfieMode":true})"));
        cameras.playVideo();
        QCOMPARE(videoSheet.size(), 1);
        QCOMPARE(dialog.size(), 2);
    }

private:
    void changeSettings(const BabyMonitorSettings::Changes &changes)
    {
        AppState &app = _viewer->appState();
        app.saveMonitorSettings(app.monitorSettings().copyWith(changes));
    }
    std::vector<Json> commands() const
    {
        std::vector<Json> found;
        for (const Json &frame : _carrier->frames) {
            if (frame.value("type", "") == "monitor-command")
                found.push_back(frame);
        }
        return found;
    }

    std::unique_ptr<ViewerInstallation> _viewer;
    std::unique_ptr<TestCarrier> _carrier;
    std::unique_ptr<ViewerScreenState> _state;
};

QTEST_MAIN(TestViewerSheetStates)
#include "tst_viewer_sheet_states.moc"
