#include <QtTest>

#include "features/viewer/sheets/camera_switch_state.h"
#include "features/viewer/sheets/lullaby_sheet_state.h"
#include "features/viewer/sheets/night_light_sheet_state.h"
#include "features/viewer/sheets/video_sheet_state.h"
#include "features/viewer/sheets/white_noise_sheet_state.h"
#include "platform/media/media_devices.h"
#include "services/audio/monitor_audio_service.h"
#include "viewer_media_fixture.h"

namespace {

/// Whether the newest decoded frame shows the test source's colour bars: along a line a quarter down, seven bars
/// whose brightness falls from white to blue. The other test camera's black field with a ball never does.
bool showsColourBars(const VideoFrameSink &sink)
{
    bool bars = false;
    sink.readLastFrame([&bars](const VideoFrameSink::I420View &frame) {
        const int y = frame.height / 4;
        int previous = 256;
        bars = true;
        for (int bar = 0; bar < 7; ++bar) {
            const int x = (2 * bar + 1) * frame.width / 14;
            const int luma = frame.planes[0][y * frame.strides[0] + x];
            bars = bars && luma < previous;
            previous = luma;
            if (bar == 0)
                bars = bars && luma > 150;
        }
    });
    return bars;
}

ViewerControlLook lookOf(const ViewerScreenState &state, const char *name)
{
    const ViewerControl *control = state.controls()->find(QString::fromLatin1(name));
    return control ? control->look : ViewerControlLook::Normal;
}

} // namespace

/// The camera sheets against the real camera station on its LAN server, with two test cameras: each command is
/// judged by what the camera then does and by what its next status shows on the viewer.
class TestViewerSheetsOnCamera : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        _camera = std::make_unique<LanCamera>();
        QVERIFY(_camera->start(false));
        _camera->state->setUrlOpener([this](const QUrl &url) {
            _opened.append(url);
            return true;
        });
        _viewer = std::make_unique<ViewerInstallation>();
        const AppState &cameraApp = *_camera->installation.appState;
        _state = _viewer->open(_viewer->save({ .name = "Nursery", .streamId = cameraApp.sourceStreamId(),
            .code = cameraApp.sourcePairingCode(),
            .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(_camera->port),
            .serverHttp = QStringLiteral("http://127.0.0.1:%1").arg(_camera->port), .connectionMethod = "local" }));
        QSignalSpy answered(_state.get(), &ViewerScreenState::offerAnswered);
        openViewer(*_state, _census);
        QVERIFY(answered.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(framesOf(*_state) > 5);
        QTRY_COMPARE(_state->cameraStatus().cameras.size(), 2);
    }
    void cleanup()
    {
        _state->dispose();
        _state.reset();
        _viewer.reset();
        _camera->state->dispose();
        _camera.reset();
        _opened.clear();
        _census = PeerCensus();
    }

    void nightLight()
    {
        StreamScreenState &camera = *_camera->state;
        NightLightSheetState sheet;
        sheet.setScreenState(_state.get());
        sheet.load();
        sheet.setMode(QStringLiteral("screen"));
        sheet.setBrightness(0.5);
        sheet.setColor(QColor(QStringLiteral("#FFA500")));
        sheet.turnOn();
        QTRY_VERIFY(camera.screenLightOn());
        QCOMPARE(camera.nightLightColor(), 0xFFFFA500LL);
        QCOMPARE(camera.nightLightBrightness(), 0.5);
        const QList<qint64> recent = _viewer->appState().monitorSettings().recentNightLightColors();
        QCOMPARE(recent, QList<qint64>({ 0xFFFFA500 }));

        // The camera's own status lights the viewer's button: a stale flag is put right by the next one.
        _state->setNightLightActive(false);
        QCOMPARE(lookOf(*_state, "nightLight"), ViewerControlLook::Normal);
        LullabySheetState lullaby;
        lullaby.setScreenState(_state.get());
        lullaby._sendLullabyCommand(); // any command: the camera answers with a status
        QTRY_COMPARE(lookOf(*_state, "nightLight"), ViewerControlLook::Highlighted);
        QTRY_VERIFY(camera.monitorAudio()->lullabyPlaying());

        // Off: the lights go out; the stored choice stays.
        sheet.load();
        sheet.setBrightness(0.9);
        sheet.turnOff();
        QTRY_VERIFY(!camera.screenLightOn() && camera.lastCommand() == "night_light_off");
        QVERIFY(!camera.lightOn());
        const BabyMonitorSettings &stored = _viewer->appState().monitorSettings();
        QCOMPARE(stored.nightLightMode(), QStringLiteral("screen"));
        QCOMPARE(stored.nightLightBrightness(), 0.5);
        QCOMPARE(stored.nightLightColor(), 0xFFFFA500LL);

        // The torch of a desktop camera: there is none, and the camera's next status clears the viewer's flag.
        sheet.load();
        sheet.setMode(QStringLiteral("flashlight"));
        sheet.setColor(QColor::fromRgba(NightLightSheetState::kPresetColors.at(1)));
        sheet.turnOn();
        QVERIFY(_state->cameraStatus().nightLightActive);
        QTRY_VERIFY(camera.lastCommand() == "night_light");
        QTRY_VERIFY(!_state->cameraStatus().nightLightActive);
        QVERIFY(!camera.lightOn() && !camera.screenLightOn());
        QCOMPARE(_viewer->appState().monitorSettings().recentNightLightColors(),
            QList<qint64>({ 0xFFFFF4D6, 0xFFFFA500 }));
    }

    void lullabyAndWhiteNoise()
    {
        StreamScreenState &camera = *_camera->state;
        MonitorAudioService &audio = *camera.monitorAudio();
        LullabySheetState lullaby;
        lullaby.setScreenState(_state.get());
        QVERIFY(_state->lullabies().lullabies.size() > 1);
        const QString chosen = _state->lullabies().lullabies.at(1).id;
        lullaby.load();
        lullaby.setSelectedId(chosen);
        lullaby.setVolume(0.4);
        lullaby.setTimerMinutes(15);
        lullaby.play();
        QTRY_VERIFY(audio.lullabyPlaying() && camera.lullabyTimerActive());
        QCOMPARE(audio.currentTrack()->id(), chosen);
        QCOMPARE(audio.lullabyVolume(), 0.4);

        // Released while the camera reports it playing: the camera's lullaby volume follows.
        QTRY_VERIFY(lullaby.playing());
        lullaby.setVolume(0.7);
        lullaby.releaseVolume(0.7);
        QTRY_COMPARE(audio.lullabyVolume(), 0.7);

        lullaby.stop();
        QTRY_VERIFY(!audio.lullabyPlaying());
        QTRY_VERIFY(!lullaby.playing());
        // Released while nothing plays: nothing goes out. White noise follows on the same channel, so once the
        // camera has taken it, a volume sent before it would have arrived.
        lullaby.setVolume(0.2);
        lullaby.releaseVolume(0.2);

        WhiteNoiseSheetState whiteNoise;
        whiteNoise.setScreenState(_state.get());
        whiteNoise.setVolume(0.3);
        whiteNoise.releaseVolume(0.3);
        whiteNoise.setTimerMinutes(5);
        whiteNoise.play();
        QTRY_VERIFY(audio.whiteNoisePlaying() && camera.whiteNoiseTimerActive());
        QCOMPARE(audio.whiteNoiseVolume(), 0.3);
        QCOMPARE(audio.lullabyVolume(), 0.7);
        QCOMPARE(camera.lastCommand(), QStringLiteral("white_noise"));

        QTRY_VERIFY(whiteNoise.playing());
        whiteNoise.setVolume(0.55);
        whiteNoise.releaseVolume(0.55);
        QTRY_COMPARE(audio.whiteNoiseVolume(), 0.55);
        whiteNoise.stop();
        QTRY_VERIFY(!audio.whiteNoisePlaying());
        QTRY_VERIFY(!whiteNoise.playing());
        const QString last = camera.lastCommand();
        whiteNoise.releaseVolume(0.9);
        lullaby.play(); // the marker: the lullaby starts, and no white noise came before it
        QTRY_VERIFY(audio.lullabyPlaying());
        QVERIFY(!audio.whiteNoisePlaying());
        QCOMPARE(audio.whiteNoiseVolume(), 0.55);
        QCOMPARE(last, QStringLiteral("white_noise"));
    }

    void playVideoAndCameraPicker()
    {
        StreamScreenState &camera = *_camera->state;
        const QString first = MediaDevices::kTestVideoId;
        const QString front = MediaDevices::kSecondTestVideoId;
        QVERIFY(!_state->cameraStatus().selfieMode);
        QVERIFY(!showsColourBars(*_state->rendererPeer()->videoSink()));
        CameraSwitchState cameras;
        cameras.setScreenState(_state.get());
        QSignalSpy dialog(&cameras, &CameraSwitchState::selfieDialogRequested);
        QSignalSpy videoSheet(&cameras, &CameraSwitchState::videoSheetRequested);
        QSignalSpy picker(&cameras, &CameraSwitchState::pickerRequested);

        // Outside selfie mode the dialog; its switch flips the camera to its front camera, and the picture turns
        // to colour bars on the same peer.
        cameras.playVideo();
        QCOMPARE(dialog.size(), 1);
        QVERIFY(videoSheet.isEmpty());
        cameras.switchToSelfie();
        cameras.selfieDialogClosed();
        QTRY_VERIFY(_state->cameraStatus().selfieMode);
        QCOMPARE(camera.selectedCameraDeviceIdText(), front);
        QTRY_VERIFY(showsColourBars(*_state->rendererPeer()->videoSink()));
        QCOMPARE(_census.madeCount, 1);

        // In selfie mode the sheet; a watch link with more parameters makes the camera open the link it builds.
        cameras.playVideo();
        QCOMPARE(videoSheet.size(), 1);
        VideoSheetState video;
        video.setResultDelayMs(20);
        video.setScreenState(_state.get());
        video.load();
        QSignalSpy handled(&video, &VideoSheetState::resultHandled);
        QSignalSpy rejected(&video, &VideoSheetState::invalidLinkRejected);
        video.play(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42&list=PL1"));
        QTRY_COMPARE(_opened.size(), 1);
        QCOMPARE(_opened.first(), QUrl(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")));
        QTRY_COMPARE(_state->cameraStatus().activeYoutubeVideoId.value_or(QString()), QStringLiteral("dQw4w9WgXcQ"));
        QCOMPARE(lookOf(*_state, "playVideo"), ViewerControlLook::Highlighted);
        video.load();
        QVERIFY(video.videoActive());
        video.stopVideo();
        QTRY_VERIFY(!camera.onlineVideoActive());
        QTRY_VERIFY(!_state->cameraStatus().activeYoutubeVideoId);
        QCOMPARE(lookOf(*_state, "playVideo"), ViewerControlLook::Normal);

        handled.clear();
        video.play(QStringLiteral("abc"));
        QVERIFY(handled.wait(kTestWaitBackstopMs));
        QCOMPARE(rejected.size(), 1);

        // The picker: both cameras, the front one current; choosing it still sends its id (the camera takes a
        // command after "abc" reached it not at all), choosing the other switches.
        QCOMPARE(camera.lastCommand(), QStringLiteral("stop_video"));
        cameras.switchCamera();
        QCOMPARE(picker.size(), 1);
        const QVariantList listed = cameras.cameras();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).toMap().value("deviceId").toString(), first);
        QVERIFY(!listed.at(0).toMap().value("current").toBool());
        QVERIFY(listed.at(1).toMap().value("current").toBool());
        cameras.choose(front);
        QTRY_COMPARE(camera.lastCommand(), QStringLiteral("switch_camera"));
        QCOMPARE(camera.selectedCameraDeviceIdText(), front);
        QCOMPARE(_opened.size(), 1);
        cameras.choose(first);
        QTRY_COMPARE(camera.selectedCameraDeviceIdText(), first);
        QTRY_VERIFY(!_state->cameraStatus().selfieMode);
        QCOMPARE(_census.madeCount, 1);
    }

private:
    std::unique_ptr<LanCamera> _camera;
    std::unique_ptr<ViewerInstallation> _viewer;
    std::unique_ptr<ViewerScreenState> _state;
    PeerCensus _census;
    QList<QUrl> _opened;
};

QTEST_MAIN(TestViewerSheetsOnCamera)
#include "tst_viewer_sheets_on_camera.moc"
