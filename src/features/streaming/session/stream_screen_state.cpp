/*
 * Holds the camera screen together from initState() to dispose(). The constructor wires the parts:
 * incoming signals pass through the router to the viewer peers and the viewer handler, and the
 * parts' own changes are passed on as `changed`, which also updates the sheets. _open is true only
 * between opening and closing, and callbacks that may come late test it before they act. A status
 * is sent in two stages, first sampling the levels and then building the message, while an event
 * goes out through the cloud client or, without one, as a post to the server.
 */
#include "features/streaming/session/stream_screen_state.h"

#include <QLocale>
#include <QPromise>

#include "core/app_localizations.h"
#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/features_log.h"
#include "features/store_write.h"
#include "features/streaming/viewers/stream_viewer_connections.h"
#include "features/streaming/viewers/stream_viewer_handler.h"
#include "features/streaming/viewers/viewer_approval_request.h"
#include "models/uuid.h"
#include "platform/future_callbacks.h"
#include "platform/keep_awake_lock.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/capture_profile.h"
#include "platform/media/video_frame_sink.h"
#include "services/audio/monitor_audio_service.h"
#include "services/audio/sound_meter_service.h"
#include "services/casting/baby_cast_service.h"
#include "services/protocol/velmora_protocol.h"
#include "services/server/server_api.h"
#include "services/signaling/signaling_client.h"
#include "services/streaming/peer_connection_setup.h"

// Members are initialised in the order the header declares them, not in the order written here.
// _carriers takes _clientId and the capture, and _sheets takes _castService, so those three must
// be declared before their users.
StreamScreenState::StreamScreenState(AppState &appState, QObject *parent)
    : QObject(parent)
    , _appState(appState)
    , _capture(std::make_unique<CapturePipeline>())
    , _clientId(newUuidV4())
    , _monitorAudio(std::make_unique<MonitorAudioService>())
    , _soundMeter(std::make_unique<SoundMeterService>())
    , _castService(std::make_unique<BabyCastService>(QString()))
    , _carriers(_clientId, _capture.get())
    , _signalRouter(StationSignalRouter::Handlers {
          .open = [this] { return _open; },
          .admitted = [this](const QString &clientId) { return _viewerPeers.contains(clientId); },
          .joined =
              [this](const Json &message) {
                  // The handler is made in the constructor's body, after the router, so the
                  // router's callbacks test for it.
                  if (_viewerHandler)
                      _viewerHandler->handleViewerJoined(message);
              },
          .answer = [this](const Json &message) { _viewerPeers.takeAnswer(message); },
          .candidate = [this](const Json &message) { _viewerPeers.takeCandidate(message); },
          .left = [this](const QString &clientId) { _handleViewerLeft(clientId); },
          .command =
              [this](const QString &command, const Json &options) {
                  // Without a handler the command is dropped, and no redraw is asked for.
                  if (!_viewerHandler)
                      return;
                  _viewerHandler->applyMonitorCommand(command, options);
                  Q_EMIT changed();
              },
          .talkState =
              [this](const QString &clientId, bool active) {
                  // The new state is stored first, so that the refresh of the audio output already
                  // sees it.
                  _talkBack.setTalking(clientId, active);
                  if (_viewerHandler)
                      _viewerHandler->refreshTalkAudioOutput();
              },
          .videoPreference =
              [this](const QString &clientId, bool videoEnabled) {
                  if (_viewerHandler)
                      _viewerHandler->setPeerVideoEnabled(clientId, videoEnabled);
              },
      })
    , _lights(StationLights::Torch {
          .available = [this] { return _localStream && _capture->hasCamera(); },
          .set = [this](bool on) { return _capture->setTorch(on); },
          .refused = [this] { _showSnackBar(_text(QStringLiteral("lightNotSupported"))); },
      })
    , _sheets(_castService.get(),
          {
              .pairing = [screen = QPointer(this)]() -> std::optional<PairingView> {
                  // Goes through a QPointer, so a call that comes after the screen is destroyed
                  // yields no pairing view instead of reaching into a dead object.
                  return screen ? screen->_pairingView() : std::nullopt;
              },
              .text = [this](const QString &key) { return _text(key); },
              .castWebUrl = [this] { return _session ? _session->webUrl() : QString(); },
              .viewers = [this] { return viewerInfos(); },
              .localeCode = [this] { return _appState.localeCode(); },
          })
{
    _viewerHandler = std::make_shared<StreamViewerConnections>(*this);
    _cloudRoute.setTiming({ _timing.allocationMs, _timing.cloudReclaimFirstMs, _timing.cloudReclaimLimitMs });
    _keepAwake = std::make_shared<KeepAwakeLock>(QStringLiteral("The camera is streaming to its viewers"));
    connect(&_pictureInPicture, &PictureInPictureEntry::activeChanged, this, &StreamScreenState::changed);
    // The meter is fed from now on, but its levels reach the monitoring only once _afterStartEvent
    // has connected to them.
    _connectMicrophoneMeter();
    connect(&_lights, &StationLights::changed, this, &StreamScreenState::changed);
    connect(&_admission, &ViewerAdmission::approvalRequested, this, &StreamScreenState::viewerApprovalRequested);
    connect(&_cloudRoute, &CloudRoute::changed, this, &StreamScreenState::changed);
    // Reads _session without a check, so a renewal may be announced only while a session is held.
    connect(&_cloudRoute, &CloudRoute::renewed, this, [this] {
        _logBabyEventWithData(QStringLiteral("monitor_command_applied"),
            Json { { "command", "cloud_signaling_restarted" }, { "serverWs", _session->serverWs().toStdString() } });
    });
    connect(&_cloudRoute, &CloudRoute::renewalFailed, this,
        [this](const QString &error) { _showSnackBar(_labelled(QStringLiteral("connectionCloud"), error)); });
    connect(&_carriers, &StationCarriers::signalReceived, this, &StreamScreenState::_handleSignal);
    // The client id is ignored: the label follows whichever viewer's connection changed last. If
    // viewer A is connected and viewer B then drops, the label shows the state of B.
    connect(&_viewerPeers, &ViewerPeers::connectionStateChanged, this, [this](const QString &, const QString &state) {
        _connectionQuality.setLabel(PeerConnectionSetup::_qualityFromConnectionState(state));
        _connectionQuality.record();
        _sendStatus(true);
        Q_EMIT changed();
    });
    connect(&_viewerPeers, &ViewerPeers::talkAudioArrived, this, [this](const QString &clientId) {
        _talkBack.audioArrived(clientId);
        _refreshTalkAudioOutput();
    });
    // The viewer learns the camera's state with its offer.
    connect(&_viewerPeers, &ViewerPeers::offerSent, this, [this] { _sendStatus(false); });
    connect(&_commands, &MonitorCommandDispatch::changed, this, &StreamScreenState::changed);
    connect(&_settingsSheet, &StreamSettingsSheetHost::changed, this, &StreamScreenState::changed);
    // Runs against the direction of the connections around it: whatever makes the screen redraw
    // also reaches the sheets.
    connect(this, &StreamScreenState::changed, &_sheets, &StreamSheets::screenChanged);
    connect(&_sheets, &StreamSheets::castSheetClosed, this, [this] {
        if (_open)
            Q_EMIT changed();
    });
    // Neither the black screen nor the screen light may hide a video a viewer started.
    connect(&_onlineVideo, &OnlineVideoPlayback::aboutToShow, &_lights, &StationLights::uncoverScreen);
    connect(&_onlineVideo, &OnlineVideoPlayback::changed, this, [this] {
        Q_EMIT changed();
        _sendStatus(false);
    });
    // The view shows values of the monitor settings too (overlays, the motion threshold).
    connect(&_appState, &AppState::changed, this, &StreamScreenState::changed);
}

StreamScreenState::~StreamScreenState()
{
    // Covers an owner that did not close the screen. After an earlier dispose() it returns at
    // once, because _open is false.
    dispose();
}

void StreamScreenState::initState()
{
    // dispose() leaves _started set, so a screen that was closed cannot be opened a second time.
    if (_open || _started)
        return;
    // Set before _start(), whose steps would otherwise take the screen for closed and end the
    // start.
    _open = true;
    _started = true;
    _start();
}

void StreamScreenState::dispose()
{
    if (!_open)
        return;
    // Comes before all releases, so that callbacks they trigger see a closed screen: the routes
    // sheet applies no switches and no message is shown.
    _open = false;
    // Nothing here waits: every release is started (or done) in this fixed order.
    _keepScreenAwake(false);
    _backgroundMode.stopStreamingForegroundService();

    // Has to go out while the carriers are still there, or no viewer would hear it.
    _sendSignal(Json { { "type", "stream-stopped" } });

    // Deletes the timers, so no tick can reach the parts released below.
    for (std::unique_ptr<QTimer> *timer : { &_statusTimer, &_alertTimer, &_clockTimer })
        timer->reset();
    _commands.stop();
    _cloudRoute.dispose();
    _pictureInPicture.stop();
    _frameBroadcast.stop();
    // A question nobody can answer any more counts as a denial; nothing is sent for it.
    _viewerApprovals.abandonAll();
    // A route switch waiting for its dialog is let go here. Since _open is false, its next step
    // only finishes the promise and starts no route.
    _closeRouteDialogs();

    // No level may ask for a redraw while the capture is being taken down.
    QObject::disconnect(_soundMeterSubscription);
    _carriers.stopListening();
    _carriers.closeCloudClient(); // says "leave"; the closing socket outlives the client

    _viewerPeers.closeAll();

    _capture->stop();
    // From here on the torch counts as unavailable and no custom publisher can be started.
    _localStream = false;

    _castService->stopAll();
    _carriers.dispose();
    _monitorAudio->dispose();

    // Moved out first, because the function sets _endCaptureWait to null and would otherwise
    // destroy itself while running. It comes last, so startFinished is emitted after everything
    // has been released.
    if (std::function<void()> endWait = std::move(_endCaptureWait))
        endWait();
}

bool StreamScreenState::anyTimerActive() const
{
    for (const std::unique_ptr<QTimer> *timer :
        { &_statusTimer, &_alertTimer, &_clockTimer }) {
        // The pointers are empty until _finishStart has made the timers and again after dispose().
        if (*timer && (*timer)->isActive())
            return true;
    }
    // These timers belong to other parts, which are asked in place of the pointers above.
    return _cloudRoute.reclaimPending() || _frameBroadcast.running() || _commands.anySleepTimerActive();
}

void StreamScreenState::didChangeAppLifecycleState(AppLifecycleState state)
{
    // Each state other than Resumed counts as leaving the foreground.
    if (state != AppLifecycleState::Resumed) {
        if (_supportsBackgroundAudio)
            _enterPipMode();
        return;
    }
    if (!_open)
        return;
    _pictureInPicture.leave();
    Q_EMIT changed();
    // Asks for the lock again on return, without waiting for the answer.
    _keepScreenAwake(true);
    const BabyMonitorSettings settings = _activeSettings();
    if (!settings.cloudStreaming() || !_session)
        return;
    const QString &quality = _connectionQuality.label();
    // The same signs as in _setConnectionModes, apart from a newly switched route. With a client
    // present and any other label, coming back leaves the cloud route as it is.
    if (!_carriers.cloudClient() || quality == kLocalOnly || quality == _offlineStreamStatusLabel(settings))
        _restartCloudSignaling(settings);
}

void StreamScreenState::_enterPipMode()
{
    _pictureInPicture.start();
}

QFuture<void> StreamScreenState::_keepScreenAwake(bool on)
{
    // Nobody sits at the camera's computer: its idle timer would blank the screen and then suspend it, which ends
    // the stream for every viewer.
    if (!on) {
        // Releasing needs no wait, so the future is already finished; only acquiring can take time
        // or fail.
        _keepAwake->release();
        return QtFuture::makeReadyFuture();
    }
    return _keepAwake->acquire();
}

void StreamScreenState::_showSnackBar(const QString &text)
{
    // Callbacks that settle after closing may still end up here, and their text is dropped.
    if (_open)
        Q_EMIT snackBarRequested(text);
}

BabyMonitorSettings StreamScreenState::_activeSettings() const
{
    // Returned by value, so a caller can keep the old settings and compare them with the new ones
    // after a save.
    return _appState.monitorSettings();
}

QString StreamScreenState::_text(const QString &key) const
{
    // An empty code means that no language was chosen; the system's is used then, in a form such
    // as "de_DE".
    const QString locale = _appState.localeCode().isEmpty() ? QLocale::system().name() : _appState.localeCode();
    return AppLocalizations(locale).t(key);
}

QString StreamScreenState::_labelled(const QString &key, const QString &value) const
{
    const QString locale = _appState.localeCode().isEmpty() ? QLocale::system().name() : _appState.localeCode();
    const AppLocalizations texts(locale);
    return AppTexts::labelledText(texts.t(key), value, texts.languageCode());
}

// What the camera says of itself when it registers and allocates.
Json StreamScreenState::_buildSourceMetadata(const BabyMonitorSettings &settings) const
{
    // The child, the lullabies, the device and the region are read from the app state at the call;
    // the monitoring values come from the settings passed in, which during a start are the copy it
    // works with.
    const ChildProfile &child = _appState.currentChild();
    Json lullabies = Json::array();
    for (const LullabyTrack &track : _appState.lullabies())
        lullabies.push_back(track.toPublicJson());
    Json extra = Json::object();
    extra["babyName"] = child.name().toStdString();
    extra["childId"] = child.id().toStdString();
    extra["childName"] = child.name().toStdString();
    extra["soundSensitivity"] = settings.soundSensitivity();
    extra["motionSensitivity"] = settings.motionSensitivity();
    extra["backgroundAudio"] = settings.backgroundAudio();
    extra["whiteNoise"] = settings.whiteNoise();
    extra["lullaby"] = settings.lullaby();
    extra["nightMode"] = settings.nightMode();
    extra["lullabyVolume"] = settings.lullabyVolume();
    extra["nightLightMode"] = settings.nightLightMode().toStdString();
    extra["nightLightBrightness"] = settings.nightLightBrightness();
    extra["nightLightColor"] = settings.nightLightColor();
    extra["streamQuality"] = settings.streamQuality().toStdString();
    // Taken from the profile that _startCapture also looks up by this quality, so the label
    // matches what is captured.
    extra["streamQualityLabel"] = CaptureProfile::forStreamQuality(settings.streamQuality()).label.toStdString();
    extra["routingRegion"] = _appState.routingRegion().toStdString();
    extra["betaTesting"] = _appState.betaTestingEnabled();
    extra["selectedLullabyId"] = settings.selectedLullabyId().toStdString();
    extra["lullabies"] = std::move(lullabies);
    return VelmoraProtocol::clientMetadata(
        _appState.deviceId(), _appState.deviceName(), QStringLiteral("source"), extra);
}

// Where the image settings are stored.
void StreamScreenState::_storeImageSettings(const StreamVideoSettings &settings)
{
    // Starts from the newest settings and replaces one field, so switches changed in the meantime
    // are not written back to old values.
    const BabyMonitorSettings next = _activeSettings().copyWith({ .streamVideoSettings = settings });
    StoreWrite::run("the image settings", [&] { _appState.saveMonitorSettings(next); },
        [this](const QString &error) { _reportStoreFailure(error); });
}

void StreamScreenState::_reportStoreFailure(const QString &error)
{
    if (_open)
        _showSnackBar(_labelled(QStringLiteral("settingsSaveFailed"), error));
}

// Statuses and events

void StreamScreenState::_sendStatus(bool refreshBattery)
{
    if (!_open)
        return;
    // The levels come first: the viewers' statistics and the picture comparison, which the status shares with the
    // monitoring step.
    _monitor.sampleStatusLevels(
        [this, refreshBattery](double soundLevel) { _sendStatusWithLevels(refreshBattery, soundLevel); });
}

void StreamScreenState::_sendStatusWithLevels(bool refreshBattery, double soundLevel)
{
    // Asked a second time, because the levels may arrive after the screen has closed.
    if (_open)
        _sendSignal(_statusBuilder.build(soundLevel, refreshBattery).toJson());
}

QList<LullabyTrack> StreamScreenState::_lullabies() const
{
    return _appState.lullabies();
}

QFuture<void> StreamScreenState::_logBabyEventWithData(const QString &type, const Json &data)
{
    // Without a session there is neither a code nor a stream to log under, so the event is dropped
    // and the caller goes on.
    if (!_session)
        return QtFuture::makeReadyFuture();
    if (_signalingClient) {
        // With a cloud client the event travels to every viewer as a message, even while its socket is down.
        Json event = Json::object();
        event["type"] = "baby-event";
        event["eventType"] = type.toStdString();
        event["data"] = data;
        // The finished future returned after this says only that the event was handed over, not
        // that a viewer received it.
        _sendSignal(event);
        return QtFuture::makeReadyFuture();
    }
    Json posted = Json::object();
    posted["sourceClientId"] = _clientId.toStdString();
    // The fields are laid flat beside the sender: {"command": "lullaby"} is posted as
    // sourceClientId plus command. A sourceClientId inside the data would replace the one set
    // above, and data that is not an object is left out.
    if (data.is_object()) {
        for (const auto &[key, value] : data.items())
            posted[key] = value;
    }
    // The session's server is the API server (or the app's own address); never the camera's own LAN server.
    const ServerApi api(_session->serverHttp());
    // Shared by the two callbacks below, of which either one finishes it.
    auto delivered = std::make_shared<QPromise<void>>();
    delivered->start();
    // A lost event must not hold up or fail its caller beyond the post itself.
    whenSettled(
        api.logEvent(_session->code(), posted, _session->streamId(), type), this, [delivered] { delivered->finish(); },
        [delivered](std::exception_ptr) { delivered->finish(); });
    return delivered->future();
}

// What the monitoring reads from the capture, and where its alerts go

void StreamScreenState::_connectMicrophoneMeter()
{
    // The capture's `level` element measures the microphone alone; talk-back audio is played, never measured here.
    _microphoneSubscription = connect(
        _capture.get(), &CapturePipeline::audioRmsDbfsMeasured, _soundMeter.get(), &SoundMeterService::submitRmsDbfs);
}

std::optional<MotionFrameSample> StreamScreenState::_captureMotionFrame() const
{
    // The preview's newest raw frame, reduced in place: no still-frame encode and decode on the way.
    std::optional<MotionFrameSample> sample;
    // The view only borrows the frame's memory, so the sample is made inside the callback. If the
    // callback is not run, the result stays empty.
    _capture->previewSink()->readLastFrame([&sample](const VideoFrameSink::I420View &frame) {
        MotionFrameSample::I420Planes planes;
        planes.width = frame.width;
        planes.height = frame.height;
        planes.y = frame.planes[0];
        planes.u = frame.planes[1];
        planes.v = frame.planes[2];
        // A row can take more bytes than the picture is wide. With a width of 636 and a stride of
        // 640, the row at index 2 begins at byte 1280 and not at 1272.
        planes.yStride = frame.strides[0];
        planes.uStride = frame.strides[1];
        planes.vStride = frame.strides[2];
        // The two standards weigh luma and chroma differently, so the wrong one would give the
        // sample shifted colours.
        planes.matrix = frame.bt601 ? MotionFrameSample::I420Planes::Matrix::bt601
                                    : MotionFrameSample::I420Planes::Matrix::bt709;
        // In limited range black is luma 16, in full range it is 0; mixing them up would change
        // the brightness that is compared.
        planes.fullRange = frame.fullRange;
        sample = MotionFrameSample::fromI420(planes);
    });
    return sample;
}

void StreamScreenState::_sampleMonitorAlerts()
{
    // The answer comes through a callback. The redraw is asked for with each answer, even if the
    // list holds no alert, and before the alerts are logged.
    _monitor.sampleAlerts([this](const QList<MonitorAlert> &alerts) {
        Q_EMIT changed();
        _alertLog.log(alerts);
    });
}
