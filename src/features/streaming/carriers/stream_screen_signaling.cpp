/*
 * Links the camera's stream screen to its viewers: outgoing messages go to the carriers, incoming
 * ones to the signal router, and the metadata built here describes the camera, its child and its
 * settings. The rest handles the end of connections, either for one viewer who leaves or for the
 * whole cloud route. A restart stops the route and drops its viewers before it renews the route,
 * while viewers on the LAN keep their peers.
 */
#include "features/streaming/session/stream_screen_state.h"

#include "core/app_state.h"
#include "features/features_log.h"
#include "platform/media/capture_profile.h"
#include "services/protocol/velmora_protocol.h"
#include "services/signaling/signaling_client.h"

void StreamScreenState::_sendSignal(const Json &message)
{
    _carriers.send(message);
}

void StreamScreenState::_handleSignal(const Json &message)
{
    _signalRouter.route(message);
}

void StreamScreenState::_handleViewerLeft(const QString &clientId)
{
    _viewerApprovals.withdraw(clientId);
    _removeViewerPeer(clientId);
    _connectionQuality.record();
    Q_EMIT changed();
}

// `babyName` and `childName` both carry the current child's name. The quality label is derived
// from the same setting as `streamQuality`, so the two agree.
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
    // Without a session this returns before the stop, so the route is neither stopped nor renewed.
    if (!_session)
        return QtFuture::makeReadyFuture();
    _stopCloudSignaling();
    return _cloudRoute.renew(settings);
}

void StreamScreenState::_stopCloudSignaling()
{
    _cloudRoute.stop();
    for (const QString &clientId : _viewerPeers.clientIds()) {
        // Peers of LAN viewers outlive the cloud route: with one LAN viewer and two others, just
        // the two others are removed.
        if (!_viewerRoster.isLan(clientId))
            _removeViewerPeer(clientId);
    }
}
