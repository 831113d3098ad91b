/*
 * Opens routes to the camera beside the cloud relay: publishing to a custom WHIP server, the LAN
 * server and the discovery beacon. The beacon's payload is put together from _session, the active
 * settings and _lanServerInfo, which _startLocalLanServer() sets and _stopLocalLanServer() clears.
 * The LAN server and the beacon do not start without a session, and publishing needs the local
 * stream.
 */
#include "features/streaming/stream_screen_state.h"

#include <QUrl>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/camera_lan_carrier.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_pipeline.h"
#include "services/connectivity/custom_whip_publisher.h"
#include "services/local_network/interim_pairing_payload.h"
#include "services/local_network/local_stream_discovery_broadcaster.h"

// {streamId} is filled in before {code}: "/live/{streamId}?c={code}" with "s1" and "42" becomes
// "/live/s1?c=42". A template without placeholders is only trimmed.
QString StreamScreenState::resolveCustomServerUrl(
    const QString &urlTemplate, const QString &code, const QString &streamId)
{
    QString url = urlTemplate.trimmed();
    url.replace(QLatin1String("{streamId}"), streamId);
    url.replace(QLatin1String("{code}"), code);
    return url;
}

void StreamScreenState::_startCustomStreamingPublisher(
    const BabyMonitorSettings &settings, const StreamSession &session)
{
    if (!_localStream)
        return;
    const QUrl url(resolveCustomServerUrl(settings.customStreamingPublishUrl(), session.code(), session.streamId()));
    // An empty setting, or one such as "media/live", parses without a scheme and host and ends
    // here.
    if (url.scheme().isEmpty() || url.host().isEmpty()) {
        qCDebug(lcFeatures) << "Velmora custom streaming skipped: invalid WHIP URL";
        return;
    }
    QFuture<void> publishing = _whipPublisher->start(settings.customStreamingBearerToken(), _capture.get(), url);
    // The handler takes a copy of the settings, because the caller's reference may be gone by the
    // time publishing settles.
    whenSettled(
        publishing, this,
        [this, settings] {
            // While cloud or LAN streaming is on, _quality is left to describe those; the custom
            // label is set only when both are off.
            if (!settings.cloudStreaming() && !settings.localNetworkStreaming())
                _quality = _text(QStringLiteral("customStreamingServer"));
            _showSnackBar(_text(QStringLiteral("customStreamingStarted")));
            Q_EMIT changed();
        },
        [this](std::exception_ptr error) {
            // An exception_ptr has to be rethrown to reach its message. An exception of another
            // type is not logged but still leads to the snack bar.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                qCDebug(lcFeatures).noquote() << "Velmora custom streaming failed:" << e.what();
            } catch (...) {
            }
            _showSnackBar(_text(QStringLiteral("customStreamingFailed")));
        });
}

void StreamScreenState::_startLocalLanServer()
{
    if (!_session || !_lanServer)
        return;
    if (!_lanSubscription) {
        // Once for the life of the screen: the server's restarts keep this one subscription.
        _lanSubscription = connect(_lanServer.get(), &CameraLanCarrier::eventReceived, this,
            [this](const Json &event) { _handleSignal(event); });
    }
    const ChildProfile &child = _appState.currentChild();
    Json metadata = Json::object();
    metadata["babyName"] = child.name().toStdString();
    metadata["childId"] = child.id().toStdString();
    metadata["childName"] = child.name().toStdString();
    metadata["localNetwork"] = true;
    try {
        // Stored before the log entry, which reads the web URL from it. If start() throws, the
        // handler clears the info, so the beacon's payload carries no LAN addresses.
        _lanServerInfo
            = _lanServer->start(_session->code(), metadata, _activeSettings().localNetworkPort(), _session->streamId());
        _logBabyEventWithData(QStringLiteral("monitor_command_applied"),
            Json { { "command", "local_lan_started" }, { "url", _lanServerInfo->webUrl().toStdString() } });
    } catch (const std::exception &e) {
        _lanServerInfo.reset();
        _showSnackBar(
            _text(QStringLiteral("localLanServerFailed")) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

// The loop walks a copy of _lanViewerIds, so a removal that takes its id out of the set cannot
// break the iteration.
void StreamScreenState::_stopLocalLanServer()
{
    if (_lanServer)
        _lanServer->stop();
    _lanServerInfo.reset();
    // Viewers of the stopped server have lost their carrier: their peers go, as cloud viewers' do.
    for (const QString &clientId : std::vector<QString>(_lanViewerIds.begin(), _lanViewerIds.end()))
        _removeViewerPeer(clientId);
}

void StreamScreenState::_startDiscoveryBroadcast()
{
    if (!_session)
        return;
    // The beacon gets a callback, not a finished text, so a payload built later reflects changed
    // settings or a LAN server started since.
    _discoveryBroadcaster->start([this] { return _pairingPayloadText(); });
}

QString StreamScreenState::_pairingPayloadText() const
{
    const BabyMonitorSettings settings = _activeSettings();
    InterimPairingPayload::Inputs inputs;
    inputs.streamId = _session->streamId();
    inputs.code = _session->code();
    inputs.serverHttp = _session->serverHttp();
    inputs.serverWs = _session->serverWs();
    inputs.routerHttp = _session->routerHttp();
    inputs.webUrl = _session->webUrl();
    inputs.childId = _session->childId();
    inputs.childName = _session->childName();
    inputs.cloudStreaming = settings.cloudStreaming();
    inputs.localNetworkStreaming = settings.localNetworkStreaming();
    inputs.directConnectionStreaming = settings.directConnectionStreaming();
    // The route counts only when the custom server is both enabled and chosen for streaming; the
    // playback URL below is filled in either way.
    inputs.customServerRoute = settings.customStreamingServerEnabled() && settings.customStreamingServerStreaming();
    inputs.customPlaybackUrl
        = resolveCustomServerUrl(settings.customStreamingPlaybackUrl(), _session->code(), _session->streamId());
    if (_lanServerInfo)
        inputs.lan = InterimPairingPayload::LanAddresses { _lanServerInfo->serverHttp(), _lanServerInfo->serverWs(),
            _lanServerInfo->webUrl() };
    return InterimPairingPayload::build(inputs);
}
