#include "features/streaming/session/stream_screen_state.h"
#include "services/streaming/peer_connection_setup.h"

#include <algorithm>

#include <QDateTime>
#include <QHostAddress>

#include "core/app_state.h"
#include "platform/store_error.h"
#include "features/features_log.h"
#include "features/streaming/viewers/stream_viewer_handler.h"
#include "features/streaming/viewers/viewer_approval_request.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/ice_candidate.h"
#include "platform/media/video_frame_sink.h"
#include "services/connectivity/direct_connection_service.h"
#include "services/local_network/local_lan_stream_server.h"
#include "services/signaling/signaling_client.h"

namespace {

/// The text under `key`, or nothing when it is absent or of another type.
std::optional<QString> looseText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

Json objectOrEmpty(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : Json::object();
}

} // namespace

CameraPeer *StreamScreenState::peerOf(const QString &clientId) const
{
    CameraPeer *const *peer = _peers.value(clientId);
    return peer ? *peer : nullptr;
}

void StreamScreenState::_handleViewerJoined(const Json &message)
{
    if (!_open || !message.is_object())
        return;
    const std::optional<QString> clientIdText = looseText(message, "clientId");
    if (!clientIdText || clientIdText->isEmpty())
        return;
    const QString clientId = *clientIdText;
    const bool localNetwork = JsonRead::isTrue(message, "localNetwork");
    const Json metadata = objectOrEmpty(message, "metadata");
    const Json connection = objectOrEmpty(message, "connection");
    const QString deviceId = looseText(metadata, "deviceId").value_or(clientId);
    const QString deviceName = looseText(metadata, "deviceName").value_or(QStringLiteral("Viewer"));
    const bool watchDisplay = JsonRead::isTrue(metadata, "watchDisplay");

    auto admit = [this, message, clientId, deviceId, connection, localNetwork, watchDisplay] {
        _viewerApprovals.admitted(deviceId);
        _connectViewer(clientId, _isDirectViewerConnection(connection), localNetwork,
            ActiveViewerInfo::fromEvent(message), watchDisplay, localNetwork && _isLoopbackViewer(connection));
    };

    if (!_viewerApprovals.mustAsk(
            deviceId, _activeSettings().requireViewerApproval(), _appState.isTrustedViewerDevice(deviceId))) {
        admit();
        return;
    }

    _sendSignal(Json { { "type", "viewer-approval-pending" }, { "target", clientId.toStdString() },
        { "viewerDeviceId", deviceId.toStdString() } });
    ViewerApprovalRequest *request = _viewerApprovals.ask(clientId, deviceName,
        [this, admit, clientId, deviceId, deviceName, watchDisplay](
            std::optional<ViewerApprovalRequest::Answer> answer) {
            if (!_open)
                return;
            if (!answer || !answer->allow) {
                // Nothing is remembered: the device is asked again on its next join.
                _sendSignal(Json { { "type", "viewer-rejected" }, { "target", clientId.toStdString() } });
                _logBabyEventWithData(QStringLiteral("viewer_left"),
                    Json { { "viewerClientId", clientId.toStdString() }, { "viewerDeviceId", deviceId.toStdString() },
                        { "reason", "approval_denied" } });
                return;
            }
            if (answer->trustDevice || watchDisplay) {
                try {
                    _appState.trustViewerDevice(deviceId, deviceName);
                } catch (const StoreError &error) {
                    // The viewer is still admitted for this session; it is asked again after a restart.
                    qCWarning(lcFeatures).noquote() << "could not store the trusted viewer device:" << error.what();
                }
            }
            admit();
        });
    Q_EMIT viewerApprovalRequested(request);
}

bool StreamScreenState::_isDirectViewerConnection(const Json &connection) const
{
    const BabyMonitorSettings settings = _activeSettings();
    if (!settings.directConnectionStreaming())
        return false;
    if (!settings.cloudStreaming() && !settings.localNetworkStreaming())
        return true;
    const std::optional<LocalLanServerInfo> &record = _lanServerInfo ? _lanServerInfo : _lanServer->info();
    return _sameIpv4Subnet(looseText(connection, "ipAddress").value_or(QString()), record ? record->host() : QString());
}

bool StreamScreenState::_isLoopbackViewer(const Json &connection)
{
    // Taken only from the camera's own LAN server (the caller checks), which saw the address of the viewer's socket.
    const QHostAddress address(looseText(connection, "ipAddress").value_or(QString()));
    return address.isLoopback();
}

bool StreamScreenState::_sameIpv4Subnet(const QString &a, const QString &b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    if (left.size() != 4 || right.size() != 4)
        return false;
    return left[0] == right[0] && left[1] == right[1] && left[2] == right[2];
}

bool StreamScreenState::_isLoopbackIceAddress(const QString &address)
{
    const QString lower = address.toLower();
    return lower == QLatin1String("127.0.0.1") || lower == QLatin1String("::1") || lower == QLatin1String("localhost");
}

std::optional<QString> StreamScreenState::_preferredLocalIceHost() const
{
    const std::optional<LocalLanServerInfo> &record = _lanServerInfo ? _lanServerInfo : _lanServer->info();
    if (!record)
        return std::nullopt;
    QStringList candidates { record->host() };
    candidates.append(record->hosts());
    QStringList seen;
    for (const QString &raw : candidates) {
        const QString host = raw.trimmed();
        if (host.isEmpty() || seen.contains(host))
            continue;
        seen.append(host);
        if (_isLoopbackIceAddress(host) || host.contains(u':'))
            continue;
        return host;
    }
    return std::nullopt;
}

QString StreamScreenState::_rewriteLocalIceCandidate(
    const QString &candidate, const QString &clientId, const std::optional<QString> &preferredHost) const
{
    const std::optional<QString> host = preferredHost ? preferredHost : _preferredLocalIceHost();
    if (!host)
        return candidate;
    QStringList fields = candidate.split(u' ');
    if (fields.size() < 6 || !_isLoopbackIceAddress(fields[4]))
        return candidate;
    qCDebug(lcFeatures).noquote() << "source replacing loopback ICE host" << fields[4] << "with" << *host << "for"
                                  << clientId;
    fields[4] = *host;
    return fields.join(u' ');
}

void StreamScreenState::_connectViewer(const QString &clientId, bool direct, bool localNetwork,
    const ActiveViewerInfo &info, bool watchDisplay, bool loopbackViewer)
{
    _removeViewerPeer(clientId); // a viewer that joins again gets a fresh peer
    _viewerRoster.add(clientId, info, { .lan = localNetwork, .watchDisplay = watchDisplay, .direct = direct });
    if (_open && _viewerRoster.anyLanOrWatch())
        _frameBroadcast.start();
    if (direct)
        _directConnection->stopAndroidHotspot();

    const Json configJson = PeerConnectionSetup::_peerConnectionConfig(localNetwork);
    // libnice leaves loopback out of its gathering: a browser opened at 127.0.0.1 on this computer would be offered
    // no candidate on the address it came from.
    const WebRtcPeer::Config config = PeerConnectionSetup::engineConfig(configJson, _loopbackIce || loopbackViewer);
    auto *peer = new CameraPeer(_capture.get(), config, this);
    qCDebug(lcFeatures).noquote() << "source peer created for" << clientId << "localNetwork=" << localNetwork
                                  << "config=" << QString::fromStdString(configJson.dump());
    if (_localStream)
        _viewerRoster.addVideoSender(clientId);

    auto onState = [this, peer, clientId](const QString &state) {
        if (peerOf(clientId) != peer || !_open)
            return;
        qCDebug(lcFeatures).noquote() << "source connection state for" << clientId << ":" << state;
        _connectionQuality.setLabel(PeerConnectionSetup::_qualityFromConnectionState(state));
        _connectionQuality.record();
        _sendStatus(true);
        Q_EMIT changed();
    };
    connect(peer, &WebRtcPeer::connectionStateChanged, this, onState);
    connect(peer, &WebRtcPeer::iceConnectionStateChanged, this, onState);
    connect(peer, &WebRtcPeer::localCandidateGathered, this,
        [this, peer, clientId, localNetwork, direct, loopbackViewer](const IceCandidate &candidate) {
            if (peerOf(clientId) != peer || candidate.candidate.isEmpty())
                return;
            Json map = Json::object();
            map["candidate"] = candidate.candidate.toStdString();
            map["sdpMid"] = candidate.sdpMid ? Json(candidate.sdpMid->toStdString()) : Json(nullptr);
            map["sdpMLineIndex"] = candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json(nullptr);
            // A viewer on this computer reaches the loopback candidates as they are.
            if (localNetwork && !loopbackViewer) {
                std::optional<QString> preferred;
                if (direct) {
                    const std::optional<LocalLanServerInfo> &record
                        = _lanServerInfo ? _lanServerInfo : _lanServer->info();
                    if (record)
                        preferred = record->host();
                }
                const QString rewritten = _rewriteLocalIceCandidate(candidate.candidate, clientId, preferred);
                if (rewritten != candidate.candidate) {
                    map["candidate"] = rewritten.toStdString();
                    qCDebug(lcFeatures).noquote() << "source rewrote local candidate for" << clientId << ":"
                                                  << rewritten;
                }
            }
            _sendSignal(Json { { "type", "candidate" }, { "target", clientId.toStdString() }, { "candidate", map } });
        });
    connect(peer, &WebRtcPeer::remoteTrackAdded, this, [this, peer, clientId](const QString &kind) {
        if (kind == QLatin1String("audio") && peerOf(clientId) == peer)
            _attachTalkAudioTrack(clientId);
    });
    connect(peer, &WebRtcPeer::localDescriptionCreated, this,
        [this, peer, clientId](const QString &type, const QString &sdp) {
            if (peerOf(clientId) != peer || type != QLatin1String("offer") || !_open)
                return;
            qCDebug(lcFeatures).noquote() << "source created offer for" << clientId << PeerConnectionSetup::_sdpCandidateSummary(sdp);
            const BabyMonitorSettings settings = _activeSettings();
            Json lullabies = Json::array();
            for (const LullabyTrack &track : _appState.lullabies())
                lullabies.push_back(Json { { "id", track.id().toStdString() }, { "name", track.name().toStdString() } });
            _sendSignal(Json { { "type", "offer" }, { "target", clientId.toStdString() },
                { "description", Json { { "sdp", sdp.toStdString() }, { "type", "offer" } } },
                { "selectedLullabyId", settings.selectedLullabyId().toStdString() },
                { "lullabyVolume", double(settings.lullabyVolume()) }, { "lullabies", std::move(lullabies) } });
            _sendStatus(false);
        });
    _peers.insert(clientId, peer);
    _viewers = _peers.size();
    Q_EMIT changed();
    if (!peer->start())
        qCWarning(lcFeatures).noquote() << "could not start the peer for viewer" << clientId;
}

void StreamScreenState::_attachTalkAudioTrack(const QString &clientId)
{
    _talkBack.audioArrived(clientId);
    _refreshTalkAudioOutput();
}

void StreamScreenState::_refreshTalkAudioOutput()
{
    const std::optional<QString> heard = _talkBack.choose();
    for (const QString &clientId : _talkBack.streams()) {
        if (CameraPeer *peer = peerOf(clientId)) {
            const bool on = heard == clientId;
            if (on)
                peer->setTalkVolume(1.0);
            peer->setTalkAudioEnabled(on);
        }
    }
    if (heard && _open)
        _logBabyEventWithData(
            QStringLiteral("two_way_talk_started"), Json { { "viewerClientId", heard->toStdString() } });
    Q_EMIT changed();
}

void StreamScreenState::_setPeerVideoEnabled(const QString &clientId, bool enabled)
{
    CameraPeer *peer = peerOf(clientId);
    if (!peer || !_viewerRoster.sendsVideo(clientId))
        return; // not remembered for a later peer
    _viewerRoster.setVideoPaused(clientId, !enabled);
    peer->setVideoEnabled(enabled);
}

bool StreamScreenState::_wantsStillFrames() const
{
    const std::set<QString> &lanViewers = _viewerRoster.lanViewers();
    return !_viewerRoster.watchViewers().empty()
        || std::any_of(lanViewers.begin(), lanViewers.end(),
            [this](const QString &clientId) { return _lanServer->takesStillFrames(clientId); });
}

bool StreamScreenState::_captureStillFrame(StillFrameBroadcast::CaptureDone done)
{
    if (!_localStream || !_capture->previewSink())
        return false;
    // Made twice a second for as long as such viewers watch: fast rather than small.
    _capture->previewSink()->captureStillFrame(
        [done = std::move(done)](const QByteArray &png, QSize) { done(png); }, VideoFrameSink::PngEffort::Fast);
    return true;
}

void StreamScreenState::_sendStillFrame(const QByteArray &png)
{
    if (!_open)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    _lanServer->setFallbackFrame(png, now);
    Json message { { "type", "fallback-frame" }, { "encoding", "png-base64" },
        { "image", png.toBase64().toStdString() }, { "streamTimeMillis", now } };
    const std::string from = _clientId.toStdString();
    const std::vector<QString> lanViewers(_viewerRoster.lanViewers().begin(), _viewerRoster.lanViewers().end());
    const std::vector<QString> watchViewers(
        _viewerRoster.watchViewers().begin(), _viewerRoster.watchViewers().end());
    for (const QString &clientId : lanViewers) {
        Json copy = message;
        copy["target"] = clientId.toStdString();
        copy["from"] = from;
        _lanServer->send(copy);
    }
    for (const QString &clientId : watchViewers) {
        Json copy = message;
        copy["target"] = clientId.toStdString();
        if (_signalingClient)
            _signalingClient->send(copy);
        copy["from"] = from;
        _lanServer->send(copy);
    }
    qCDebug(lcFeatures).noquote() << "sent fallback frame to local=" << lanViewers.size()
                                  << ", watch=" << watchViewers.size() << ", bytes=" << png.size();
}
