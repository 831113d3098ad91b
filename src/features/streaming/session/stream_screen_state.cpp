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
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "services/audio/monitor_audio_service.h"
#include "services/audio/sound_meter_service.h"
#include "services/casting/baby_cast_service.h"
#include "services/connectivity/custom_whip_publisher.h"
#include "services/connectivity/direct_connection_service.h"
#include "services/local_network/local_lan_stream_server.h"
#include "services/local_network/local_stream_discovery_broadcaster.h"
#include "services/signaling/signaling_client.h"

StreamScreenState::StreamScreenState(AppState &appState, QObject *parent)
    : QObject(parent)
    , _appState(appState)
    , _capture(std::make_unique<CapturePipeline>())
    , _clientId(newUuidV4())
    , _monitorAudio(std::make_unique<MonitorAudioService>())
    , _soundMeter(std::make_unique<SoundMeterService>())
    , _castService(std::make_unique<BabyCastService>(QString()))
    , _directConnection(std::make_unique<DirectConnectionService>())
    , _whipPublisher(std::make_unique<CustomWhipPublisher>())
    , _lanServer(std::make_unique<LocalLanStreamServer>())
    , _discoveryBroadcaster(std::make_unique<LocalStreamDiscoveryBroadcaster>())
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
    _cloudReclaim.setBackoff(_timing.cloudReclaimFirstMs, _timing.cloudReclaimLimitMs);
    _keepAwake = std::make_shared<KeepAwakeLock>(QStringLiteral("The camera is streaming to its viewers"));
    connect(&_pictureInPicture, &PictureInPictureEntry::activeChanged, this, &StreamScreenState::changed);
    _connectMicrophoneMeter();
    connect(&_lights, &StationLights::changed, this, &StreamScreenState::changed);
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
    _cloudReclaim.stop();
    _pictureInPicture.stop();
    _frameBroadcast.stop();
    // A question nobody can answer any more counts as a denial; nothing is sent for it.
    _viewerApprovals.abandonAll();
    _closeRouteDialogs();

    QObject::disconnect(_soundMeterSubscription);
    QObject::disconnect(_signalingSubscription);
    QObject::disconnect(_lanSubscription);

    if (_signalingClient) {
        _signalingClient->close(); // says "leave"; the closing socket outlives the client
        _signalingClient.reset();
    }

    for (const auto &[clientId, peer] : _peers) {
        peer->disconnect(this);
        peer->close();
        peer->deleteLater();
    }
    _peers.clear();

    _capture->stop();
    _localStream = false;

    _castService->stopAll();
    _discoveryBroadcaster->stop();
    _lanServer->dispose();
    _lanServerInfo.reset();
    _directConnection->stopAndroidHotspot();
    _whipPublisher->stop();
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
    return _cloudReclaim.pending() || _frameBroadcast.running() || _commands.anySleepTimerActive();
}

bool StreamScreenState::discoveryRunning() const
{
    return _discoveryBroadcaster->isRunning();
}

bool StreamScreenState::lanServerRunning() const
{
    return _lanServer->isRunning();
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
    if (!_signalingClient || quality == kLocalOnly || quality == _offlineStreamStatusLabel(settings))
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
    if (CameraPeer **found = _peers.value(clientId)) {
        CameraPeer *peer = *found;
        _peers.remove(clientId);
        peer->disconnect(this);
        peer->close();
        peer->deleteLater();
    }
    _viewerRoster.forget(clientId);
    if (!_viewerRoster.anyDirect())
        _directConnection->stopAndroidHotspot();
    if (!_viewerRoster.anyLanOrWatch())
        _frameBroadcast.stop();
    _talkBack.forget(clientId);
    _viewers = _peers.size();
    if (_viewers == 0)
        _connectionQuality.setLabel(kReady);
    if (_viewerHandler)
        _viewerHandler->refreshTalkAudioOutput();
}
