#include "features/streaming/session/stream_screen_state.h"

#include <algorithm>

#include <QPromise>

#include "core/app_state.h"
#include "features/streaming/status/stream_status_message.h"
#include "platform/future_callbacks.h"
#include "services/audio/monitor_audio_service.h"
#include "services/server/server_api.h"
#include "services/signaling/signaling_client.h"
#include "widgets/stream_time_format.h"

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
    if (!_open)
        return;
    const BabyMonitorSettings settings = _activeSettings();
    StreamStatusMessage status;
    status.use24HourClock = systemUses24HourClock();
    status.streamTime = QDateTime::currentDateTime();
    status.soundLevel = soundLevel;

    if (refreshBattery) {
        if (const std::optional<int> level = _batteryStatus.level())
            _batteryPercent = *level;
    }
    _connectionQuality.record();

    status.viewers = _viewers;
    status.viewerDetails.append(_viewerRoster.infos());
    status.quality = _connectionQuality.label();
    status.settings = settings;
    status.batteryPercent = _batteryPercent;
    status.soundThreshold = _monitor.soundThreshold();
    status.motionScore = _monitor.motionScore();
    status.dangerZoneScore = _monitor.dangerZoneScore();
    status.nightMode = _lights.nightMode();
    status.lightOn = _lights.lightOn();
    status.screenLightOn = _lights.screenLightOn();
    status.screenBlackout = _lights.screenBlackout();
    status.selfieMode = _cameraSwitch.selfieMode();
    status.cameras = _cameraSummariesForStatus();
    status.selectedCameraDeviceId = _cameraSwitch.selectedDeviceId();
    status.activeYoutubeVideoId = _onlineVideo.videoId();
    status.activeYoutubeUrl = _onlineVideo.url();
    status.activeYoutubeErrorCode = _onlineVideo.errorCode();
    status.activeYoutubeErrorMessage = _onlineVideo.errorMessage();
    status.activeYoutubeRepeat = _onlineVideo.repeat();
    status.lastCommand = _lastCommand.name();
    status.whiteNoisePlaying = _monitorAudio->whiteNoisePlaying();
    status.lullabyPlaying = _monitorAudio->lullabyPlaying();
    status.supportsBackgroundAudio = _supportsBackgroundAudio;
    status.streamVideoSettings = _streamVideoSettings;
    status.lullabies = _appState.lullabies();
    _sendSignal(status.toJson());
}

QFuture<void> StreamScreenState::_logBabyEventWithData(const QString &type, const Json &data)
{
    if (!_session)
        return QtFuture::makeReadyFuture();
    if (_signalingClient) {
        // With a cloud client the event travels to every viewer as a message, even while its socket is down.
        Json event = Json::object();
        event["type"] = "baby-event";
        event["eventType"] = type.toStdString();
        event["data"] = data;
        _sendSignal(event);
        return QtFuture::makeReadyFuture();
    }
    Json posted = Json::object();
    posted["sourceClientId"] = _clientId.toStdString();
    if (data.is_object()) {
        for (const auto &[key, value] : data.items())
            posted[key] = value;
    }
    // The session's server is the API server (or the app's own address); never the camera's own LAN server.
    const ServerApi api(_session->serverHttp());
    auto delivered = std::make_shared<QPromise<void>>();
    delivered->start();
    // A lost event must not hold up or fail its caller beyond the post itself.
    whenSettled(
        api.logEvent(_session->code(), posted, _session->streamId(), type), this, [delivered] { delivered->finish(); },
        [delivered](std::exception_ptr) { delivered->finish(); });
    return delivered->future();
}
