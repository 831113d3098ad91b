#include "features/streaming/session/stream_screen_state.h"

#include <memory>

#include <QPromise>
#include <QUrl>

#include "core/app_state.h"
#include "features/features_log.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_pipeline.h"
#include "services/connectivity/custom_whip_publisher.h"
#include "services/local_network/local_lan_stream_server.h"
#include "services/local_network/local_stream_discovery_broadcaster.h"
#include "services/streaming/pairing_payload_builder.h"

QFuture<void> StreamScreenState::_startCustomStreamingPublisher(
    const BabyMonitorSettings &settings, const StreamSession &session)
{
    if (!_localStream)
        return QtFuture::makeReadyFuture();
    const QUrl url(PairingPayloadBuilder::resolveCustomServerUrl(
        settings.customStreamingPublishUrl(), session.code(), session.streamId()));
    if (url.scheme().isEmpty() || url.host().isEmpty()) {
        qCDebug(lcFeatures) << "Velmora custom streaming skipped: invalid WHIP URL";
        return QtFuture::makeReadyFuture();
    }
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> publishing = _whipPublisher->start(settings.customStreamingBearerToken(), _capture.get(), url);
    whenSettled(
        publishing, this,
        [this, settings, done] {
            if (!settings.cloudStreaming() && !settings.localNetworkStreaming())
                _connectionQuality.setLabel(_text(QStringLiteral("customStreamingServer")));
            _showSnackBar(_text(QStringLiteral("customStreamingStarted")));
            Q_EMIT changed();
            done->finish();
        },
        [this, done](std::exception_ptr error) {
            qCDebug(lcFeatures).noquote() << "Velmora custom streaming failed:" << exceptionText(error);
            _showSnackBar(_text(QStringLiteral("customStreamingFailed")));
            done->finish();
        });
    return done->future();
}

void StreamScreenState::_startLocalLanServer()
{
    if (!_session)
        return;
    if (!_lanSubscription) {
        // Once for the life of the screen: the server's restarts keep this one subscription.
        _lanSubscription = connect(_lanServer.get(), &LocalLanStreamServer::eventReceived, this,
            [this](const Json &event) { _handleSignal(event); });
    }
    const ChildProfile &child = _appState.currentChild();
    Json metadata = Json::object();
    metadata["babyName"] = child.name().toStdString();
    metadata["childId"] = child.id().toStdString();
    metadata["childName"] = child.name().toStdString();
    metadata["localNetwork"] = true;
    const bool restarting = _lanServer->isRunning();
    try {
        _lanServerInfo = _lanServer->start(
            _session->code(), metadata, quint16(_activeSettings().localNetworkPort()), _session->streamId());
        _logBabyEventWithData(QStringLiteral("monitor_command_applied"),
            Json { { "command", "local_lan_started" }, { "url", _lanServerInfo->webUrl().toStdString() } });
    } catch (const std::exception &e) {
        _lanServerInfo.reset();
        _showSnackBar(
            _labelled(QStringLiteral("localLanServerFailed"), QString::fromUtf8(e.what())));
    }
    if (restarting)
        _dropLanViewerPeers(); // they heard "stream-stopped" and join again as new viewers
}

void StreamScreenState::_stopLocalLanServer()
{
    if (_lanServer)
        _lanServer->stop();
    _lanServerInfo.reset();
    _dropLanViewerPeers();
}

void StreamScreenState::_dropLanViewerPeers()
{
    // Viewers of a stopped server have lost their carrier: their peers go, as cloud viewers' do.
    const std::set<QString> &lanViewers = _viewerRoster.lanViewers();
    for (const QString &clientId : std::vector<QString>(lanViewers.begin(), lanViewers.end()))
        _removeViewerPeer(clientId);
}

void StreamScreenState::_startDiscoveryBroadcast()
{
    if (!_session)
        return;
    _discoveryBroadcaster->start([this] { return _pairingPayloadText(); });
}

QString StreamScreenState::_pairingPayloadText() const
{
    PairingPayloadBuilder::Inputs inputs { *_session };
    inputs.settings = _activeSettings();
    inputs.deviceName = _appState.deviceName();
    inputs.lan = _lanServerInfo;
    if (inputs.settings.directConnectionStreaming())
        inputs.direct = _directConnectionInfo;
    return PairingPayloadBuilder(inputs).pairingPayload();
}
