#include "features/streaming/session/stream_screen_state.h"

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/viewers/stream_viewer_handler.h"
#include "features/streaming/viewers/viewer_approval_request.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_profile.h"
#include "services/protocol/velmora_protocol.h"
#include "services/signaling/signaling_client.h"

namespace {

QString textOr(const std::optional<QString> &value, const QString &fallback = QString())
{
    return value.value_or(fallback);
}


} // namespace

void StreamScreenState::_sendSignal(const Json &message)
{
    _carriers.send(message);
}

void StreamScreenState::_handleSignal(const Json &message)
{
    if (!_open || !message.is_object())
        return;
    try {
        const QString type = textOr(JsonRead::text(message, "type"));
        // Only a viewer that holds a peer with this camera has been admitted; nobody else may change the camera.
        auto admitted = [this](const QString &from) { return !from.isEmpty() && _viewerPeers.contains(from); };

        if (type == QLatin1String("viewer-joined")) {
            if (_viewerHandler)
                _viewerHandler->handleViewerJoined(message);
        } else if (type == QLatin1String("answer")) {
            _viewerPeers.takeAnswer(message);
        } else if (type == QLatin1String("candidate")) {
            _viewerPeers.takeCandidate(message);
        } else if (type == QLatin1String("viewer-left")) {
            const auto clientId = JsonRead::text(message, "clientId");
            if (!clientId)
                return;
            _viewerApprovals.withdraw(*clientId);
            _removeViewerPeer(*clientId);
            _connectionQuality.record();
            Q_EMIT changed();
        } else if (type == QLatin1String("monitor-command")) {
            const QString from = textOr(JsonRead::text(message, "from"));
            const QString command = textOr(JsonRead::text(message, "command"));
            const auto options = message.find("options");
            const Json optionMap = options != message.end() && options->is_object() ? *options : Json::object();
            if (!admitted(from) || !_viewerHandler)
                return;
            _viewerHandler->applyMonitorCommand(command, optionMap);
            Q_EMIT changed();
        } else if (type == QLatin1String("talk-state")) {
            const QString from = textOr(JsonRead::text(message, "from"));
            const bool active = JsonRead::boolean(message, "active").value_or(false);
            if (!admitted(from))
                return;
            _talkBack.setTalking(from, active);
            if (_viewerHandler)
                _viewerHandler->refreshTalkAudioOutput();
        } else if (type == QLatin1String("viewer-media-preference")) {
            const QString from = textOr(JsonRead::text(message, "from"));
            const bool videoEnabled = JsonRead::boolean(message, "videoEnabled").value_or(true);
            if (admitted(from) && _viewerHandler)
                _viewerHandler->setPeerVideoEnabled(from, videoEnabled);
        }
        // "registered", "error", "closed" and everything else: the carriers report their own troubles this way; the
        // camera keeps its label and viewers (the cloud route follows its own client's loss).
    } catch (const JsonTypeError &) {
        // A field of another type than expected: the message is dropped.
    }
}

Json StreamScreenState::_buildSourceMetadata(const BabyMonitorSettings &settings) const
{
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
    extra["streamQualityLabel"] = CaptureProfile::forStreamQuality(settings.streamQuality()).label.toStdString();
    extra["routingRegion"] = _appState.routingRegion().toStdString();
    extra["betaTesting"] = _appState.betaTestingEnabled();
    extra["selectedLullabyId"] = settings.selectedLullabyId().toStdString();
    extra["lullabies"] = std::move(lullabies);
    return VelmoraProtocol::clientMetadata(
        _appState.deviceId(), _appState.deviceName(), QStringLiteral("source"), extra);
}

QFuture<void> StreamScreenState::_restartCloudSignaling(const BabyMonitorSettings &settings)
{
    if (!_session)
        return QtFuture::makeReadyFuture();
    _stopCloudSignaling();
    return _cloudRoute.renew(settings);
}

void StreamScreenState::_stopCloudSignaling()
{
    _cloudRoute.stop();
    for (const QString &clientId : _viewerPeers.clientIds()) {
        if (!_viewerRoster.isLan(clientId))
            _removeViewerPeer(clientId);
    }
}
