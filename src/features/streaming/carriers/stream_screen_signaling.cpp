#include "features/streaming/session/stream_screen_state.h"

#include <memory>

#include <QPromise>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/viewers/stream_viewer_handler.h"
#include "features/streaming/viewers/viewer_approval_request.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_profile.h"
#include "services/protocol/velmora_protocol.h"
#include "services/server/server_api.h"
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
        // camera keeps its label and viewers (the cloud client's loss is followed by _watchCloudCarrier).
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

QString StreamScreenState::_offlineStreamStatusLabel(const BabyMonitorSettings &settings) const
{
    const bool onlyCustom = settings.customStreamingServerEnabled() && settings.customStreamingServerStreaming()
        && !settings.cloudStreaming() && !settings.localNetworkStreaming() && !settings.directConnectionStreaming();
    return onlyCustom ? _text(QStringLiteral("customStreamingServer")) : kLocalOnly;
}

void StreamScreenState::_setCloudRouteError(const std::optional<QString> &error, const BabyMonitorSettings &settings)
{
    _cloudRouteError = error;
    _connectionQuality.setLabel(error ? _offlineStreamStatusLabel(settings) : kReady);
}

SignalingClient &StreamScreenState::_connectCloudClient()
{
    SignalingClient &client = _carriers.makeCloudClient(_session->serverWs());
    _cloudReclaim.setCarrierDown(false);
    return client;
}

QFuture<void> StreamScreenState::_restartCloudSignaling(const BabyMonitorSettings &settings)
{
    if (!_session)
        return QtFuture::makeReadyFuture();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const Json metadata = _buildSourceMetadata(settings);
    _stopCloudSignaling();
    _connectionQuality.setLabel(kConnecting);
    Q_EMIT changed();

    const ServerApi api(_appState.serverHttp(), std::chrono::milliseconds(_timing.allocationMs));
    const StreamSession previous = *_session;
    // `allocationError`: the allocation failed; the client still connects on the app's own addresses, but the camera
    // has no cloud route to offer, as after a start whose allocation failed.
    auto renew = [this, done, metadata, settings, previous](
                     const std::optional<StreamRoute> &route, const std::optional<QString> &allocationError) {
        if (!_open) {
            done->finish();
            return;
        }
        StreamSession::Fields fields;
        fields.streamId = previous.streamId();
        fields.code = previous.code();
        fields.serverHttp = route && route->serverHttp() ? *route->serverHttp() : _appState.serverHttp();
        fields.serverWs = route && route->serverWs() ? *route->serverWs() : _appState.serverWs();
        if (route)
            fields.routerHttp = _appState.serverHttp();
        const ChildProfile &child = _appState.currentChild();
        fields.childId = child.id();
        fields.childName = child.name();
        _session = StreamSession(fields);
        try {
            QFuture<void> connecting = _connectCloudClient().connect(
                _session->code(), metadata, QStringLiteral("source"), _session->streamId());
            whenSettled(
                connecting, this,
                [this, done, settings, allocationError] {
                    if (!_open) {
                        done->finish();
                        return;
                    }
                    _setCloudRouteError(allocationError, settings);
                    _cloudCarrierConnected(allocationError);
                    _logBabyEventWithData(QStringLiteral("monitor_command_applied"),
                        Json { { "command", "cloud_signaling_restarted" },
                            { "serverWs", _session->serverWs().toStdString() } });
                    Q_EMIT changed();
                    done->finish();
                },
                [this, done, settings](std::exception_ptr error) {
                    const QString message = exceptionText(error);
                    qCDebug(lcFeatures).noquote() << "Velmora cloud reconnect failed:" << message;
                    _setCloudRouteError(message, settings);
                    _showSnackBar(_labelled(QStringLiteral("connectionCloud"), message));
                    Q_EMIT changed();
                    done->finish();
                });
        } catch (const std::exception &e) {
            qCDebug(lcFeatures).noquote() << "Velmora cloud reconnect failed:" << e.what();
            _setCloudRouteError(QString::fromUtf8(e.what()), settings);
            _showSnackBar(
                _labelled(QStringLiteral("connectionCloud"), QString::fromUtf8(e.what())));
            Q_EMIT changed();
            done->finish();
        }
    };
    whenSettled(api.allocateStream(metadata, previous.code(), _appState.routingLatitude(), _appState.routingLongitude(),
                    _appState.routingRegion(), previous.streamId()),
        this, [renew](const std::optional<StreamRoute> &route) { renew(route, std::nullopt); },
        [renew](std::exception_ptr error) {
            const QString text = exceptionText(error);
            qCDebug(lcFeatures).noquote() << "Velmora cloud reallocation failed:" << text;
            renew(std::nullopt, text);
        });
    return done->future();
}

void StreamScreenState::_stopCloudSignaling()
{
    _cloudReclaim.cancel();
    _cloudReclaim.reset();
    _carriers.closeCloudClient(); // says "leave"
    // Cloud viewers lose their carrier; LAN viewers stay connected.
    for (const QString &clientId : _viewerPeers.clientIds()) {
        if (!_viewerRoster.isLan(clientId))
            _removeViewerPeer(clientId);
    }
}
