#include "features/streaming/session/stream_screen_state.h"

#include <QLocale>

#include "core/app_localizations.h"
#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/features_log.h"
#include "features/streaming/viewers/stream_viewer_connections.h"
#include "features/streaming/viewers/viewer_approval_request.h"
#include "models/uuid.h"
#include "platform/keep_awake_lock.h"
#include "platform/media/capture_pipeline.h"
#include "services/audio/monitor_audio_service.h"
#include "services/audio/sound_meter_service.h"
#include "services/casting/baby_cast_service.h"
#include "services/signaling/signaling_client.h"
#include "services/streaming/peer_connection_setup.h"

StreamScreenState::StreamScreenState(AppState &appState, QObject *parent)
    : QObject(parent)
    , _appState(appState)
    , _capture(std::make_unique<CapturePipeline>())
    , _clientId(newUuidV4())
    , _monitorAudio(std::make_unique<MonitorAudioService>())
    , _soundMeter(std::make_unique<SoundMeterService>())
    , _castService(std::make_unique<BabyCastService>(QString()))
    , _carriers(_clientId, _capture.get())
    , _lights(StationLights::Torch {
          .available = [this] { return _localStream && _capture->hasCamera(); },
          .set = [this](bool on) { return _capture->setTorch(on); },
          .refused = [this] { _showSnackBar(_text(QStringLiteral("lightNotSupported"))); },
      })
    , _sheets(_castService.get(),
          {
              .pairing = [screen = QPointer(this)]() -> std::optional<PairingView> {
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
    _connectMicrophoneMeter();
    connect(&_lights, &StationLights::changed, this, &StreamScreenState::changed);
    connect(&_admission, &ViewerAdmission::approvalRequested, this, &StreamScreenState::viewerApprovalRequested);
    connect(&_cloudRoute, &CloudRoute::changed, this, &StreamScreenState::changed);
    connect(&_cloudRoute, &CloudRoute::renewed, this, [this] {
        _logBabyEventWithData(QStringLiteral("monitor_command_applied"),
            Json { { "command", "cloud_signaling_restarted" }, { "serverWs", _session->serverWs().toStdString() } });
    });
    connect(&_cloudRoute, &CloudRoute::renewalFailed, this,
        [this](const QString &error) { _showSnackBar(_labelled(QStringLiteral("connectionCloud"), error)); });
    connect(&_carriers, &StationCarriers::signalReceived, this, &StreamScreenState::_handleSignal);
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
    dispose();
}

void StreamScreenState::initState()
{
    if (_open || _started)
        return;
    _open = true;
    _started = true;
    _start();
}

void StreamScreenState::dispose()
{
    if (!_open)
        return;
    _open = false;
    // Nothing here waits: every release is started (or done) in this fixed order.
    _keepScreenAwake(false);
    _backgroundMode.stopStreamingForegroundService();

    _sendSignal(Json { { "type", "stream-stopped" } });

    for (std::unique_ptr<QTimer> *timer : { &_statusTimer, &_alertTimer, &_clockTimer })
        timer->reset();
    _commands.stop();
    _cloudRoute.dispose();
    _pictureInPicture.stop();
    _frameBroadcast.stop();
    // A question nobody can answer any more counts as a denial; nothing is sent for it.
    _viewerApprovals.abandonAll();
    _closeRouteDialogs();

    QObject::disconnect(_soundMeterSubscription);
    _carriers.stopListening();
    _carriers.closeCloudClient(); // says "leave"; the closing socket outlives the client

    _viewerPeers.closeAll();

    _capture->stop();
    _localStream = false;

    _castService->stopAll();
    _carriers.dispose();
    _monitorAudio->dispose();

    if (std::function<void()> endWait = std::move(_endCaptureWait))
        endWait();
}

bool StreamScreenState::anyTimerActive() const
{
    for (const std::unique_ptr<QTimer> *timer :
        { &_statusTimer, &_alertTimer, &_clockTimer }) {
        if (*timer && (*timer)->isActive())
            return true;
    }
    return _cloudRoute.reclaimPending() || _frameBroadcast.running() || _commands.anySleepTimerActive();
}

void StreamScreenState::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state != AppLifecycleState::Resumed) {
        if (_supportsBackgroundAudio)
            _enterPipMode();
        return;
    }
    if (!_open)
        return;
    _pictureInPicture.leave();
    Q_EMIT changed();
    _keepScreenAwake(true);
    const BabyMonitorSettings settings = _activeSettings();
    if (!settings.cloudStreaming() || !_session)
        return;
    const QString &quality = _connectionQuality.label();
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
        _keepAwake->release();
        return QtFuture::makeReadyFuture();
    }
    return _keepAwake->acquire();
}

void StreamScreenState::_showSnackBar(const QString &text)
{
    if (_open)
        Q_EMIT snackBarRequested(text);
}

BabyMonitorSettings StreamScreenState::_activeSettings() const
{
    return _appState.monitorSettings();
}

QString StreamScreenState::_text(const QString &key) const
{
    const QString locale = _appState.localeCode().isEmpty() ? QLocale::system().name() : _appState.localeCode();
    return AppLocalizations(locale).t(key);
}

QString StreamScreenState::_labelled(const QString &key, const QString &value) const
{
    const QString locale = _appState.localeCode().isEmpty() ? QLocale::system().name() : _appState.localeCode();
    const AppLocalizations texts(locale);
    return AppTexts::labelledText(texts.t(key), value, texts.languageCode());
}

void StreamScreenState::_removeViewerPeer(const QString &clientId)
{
    _viewerPeers.remove(clientId);
    _viewerRoster.forget(clientId);
    if (!_viewerRoster.anyDirect())
        _carriers.stopHotspot();
    if (!_viewerRoster.anyLanOrWatch())
        _frameBroadcast.stop();
    _talkBack.forget(clientId);
    _viewers = _viewerPeers.size();
    if (_viewers == 0)
        _connectionQuality.setLabel(kReady);
    if (_viewerHandler)
        _viewerHandler->refreshTalkAudioOutput();
}
