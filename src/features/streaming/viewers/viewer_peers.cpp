/*
 * Holds the camera's peers by client id and carries the offer, answer and candidate exchange
 * between each peer and its viewer. add() wires a peer's signals, through which its offer and
 * gathered candidates go out over the context's send; takeAnswer() and takeCandidate() bring the
 * viewer's side back, matched by the message's "from". The signal handlers first check that their
 * peer is still the one in the map, so a late signal from a removed one does nothing. For viewers
 * on the local network, loopback addresses in outgoing candidates are replaced by a LAN server
 * host.
 */
#include "features/streaming/viewers/viewer_peers.h"

#include "features/features_log.h"
#include "platform/media/camera_peer.h"
#include "platform/media/ice_candidate.h"
#include "services/streaming/peer_connection_setup.h"

namespace {

QString textOr(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

} // namespace

ViewerPeers::ViewerPeers(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
}

ViewerPeers::~ViewerPeers()
{
    // Runs while the map and the context still exist; the peers are disconnected before they
    // close, so no handler reaches a half-destroyed object.
    closeAll();
}

CameraPeer *ViewerPeers::add(const QString &clientId, Route route)
{
    const Json configJson = PeerConnectionSetup::_peerConnectionConfig(route.localNetwork);
    // libnice leaves loopback out of its gathering: a browser opened at 127.0.0.1 on this computer would be offered
    // no candidate on the address it came from.
    const WebRtcPeer::Config config
        = PeerConnectionSetup::engineConfig(configJson, _loopbackIce || route.loopbackViewer);
    auto *peer = new CameraPeer(_context.capture, config, this);
    qCDebug(lcFeatures).noquote() << "source peer created for" << clientId << "localNetwork=" << route.localNetwork
                                  << "config=" << QString::fromStdString(configJson.dump());
    // The handlers look the peer up in the map, so a signal emitted before the insert below would
    // be ignored.
    _wire(peer, clientId, route);
    _peers.insert(clientId, peer);
    return peer;
}

void ViewerPeers::_wire(CameraPeer *peer, const QString &clientId, Route route)
{
    // Serves both the connection and the ICE state signals, so listeners get the states of both
    // through one signal and cannot tell which of the two a text came from.
    auto onState = [this, peer, clientId](const QString &state) {
        if (peerOf(clientId) != peer || !_context.open())
            return;
        qCDebug(lcFeatures).noquote() << "source connection state for" << clientId << ":" << state;
        Q_EMIT connectionStateChanged(clientId, state);
    };
    connect(peer, &WebRtcPeer::connectionStateChanged, this, onState);
    connect(peer, &WebRtcPeer::iceConnectionStateChanged, this, onState);
    connect(peer, &WebRtcPeer::localCandidateGathered, this,
        [this, peer, clientId, route](const IceCandidate &candidate) {
            // An empty candidate text is not passed on to the viewer.
            if (peerOf(clientId) != peer || candidate.candidate.isEmpty())
                return;
            _sendCandidate(clientId, route, candidate);
        });
    connect(peer, &WebRtcPeer::remoteTrackAdded, this, [this, peer, clientId](const QString &kind) {
        if (kind == QLatin1String("audio") && peerOf(clientId) == peer)
            Q_EMIT talkAudioArrived(clientId);
    });
    connect(peer, &WebRtcPeer::localDescriptionCreated, this,
        [this, peer, clientId](const QString &type, const QString &sdp) {
            // The camera is the offering side: a local description of another type is never sent.
            if (peerOf(clientId) != peer || type != QLatin1String("offer") || !_context.open())
                return;
            qCDebug(lcFeatures).noquote() << "source created offer for" << clientId
                                          << PeerConnectionSetup::_sdpCandidateSummary(sdp);
            Json offer { { "type", "offer" }, { "target", clientId.toStdString() },
                { "description", Json { { "sdp", sdp.toStdString() }, { "type", "offer" } } } };
            // Extras are merged last at the top level, so one named "type", "target" or
            // "description" would replace the field set above.
            const Json extras = _context.offerExtras();
            for (auto field = extras.begin(); field != extras.end(); ++field)
                offer[field.key()] = field.value();
            _context.send(offer);
            Q_EMIT offerSent(clientId);
        });
}

void ViewerPeers::_sendCandidate(const QString &clientId, Route route, const IceCandidate &gathered)
{
    const QString &candidate = gathered.candidate;
    Json map = Json::object();
    map["candidate"] = candidate.toStdString();
    // An absent sdpMid or line index is sent as an explicit null, so both keys are present in
    // every candidate message.
    map["sdpMid"] = gathered.sdpMid ? Json(gathered.sdpMid->toStdString()) : Json(nullptr);
    map["sdpMLineIndex"] = gathered.sdpMLineIndex ? Json(*gathered.sdpMLineIndex) : Json(nullptr);
    // A viewer on this computer reaches the loopback candidates as they are.
    if (route.localNetwork && !route.loopbackViewer) {
        std::optional<QString> preferred;
        // On the direct route the server's main host is used as it stands. Otherwise, or when no
        // server runs, the choice is left to _preferredLocalIceHost(), which skips loopback and
        // IPv6 hosts.
        if (route.direct) {
            if (const std::optional<LocalLanServerInfo> record = _context.lanServer())
                preferred = record->host();
        }
        const QString rewritten = rewriteLocalIceCandidate(candidate, clientId, preferred);
        if (rewritten != candidate) {
            map["candidate"] = rewritten.toStdString();
            qCDebug(lcFeatures).noquote() << "source rewrote local candidate for" << clientId << ":" << rewritten;
        }
    }
    _context.send(Json { { "type", "candidate" }, { "target", clientId.toStdString() }, { "candidate", map } });
}

bool ViewerPeers::remove(const QString &clientId)
{
    CameraPeer **found = _peers.value(clientId);
    if (!found)
        return false;
    // The pointer is copied out first, since `found` points into the map and must not be used
    // after the removal.
    CameraPeer *peer = *found;
    _peers.remove(clientId);
    _close(peer);
    return true;
}

void ViewerPeers::closeAll()
{
    // The map must not change during this loop. _close() leaves it alone and disconnects each peer
    // first, so closing one cannot call back into these handlers.
    for (const auto &[clientId, peer] : _peers)
        _close(peer);
    _peers.clear();
}

void ViewerPeers::_close(CameraPeer *peer)
{
    // Disconnecting comes before close(), so state changes caused by closing are not reported as
    // the viewer's. Deletion is deferred, which allows a removal from within one of the peer's own
    // signals.
    peer->disconnect(this);
    peer->close();
    peer->deleteLater();
}

CameraPeer *ViewerPeers::peerOf(const QString &clientId) const
{
    CameraPeer *const *peer = _peers.value(clientId);
    return peer ? *peer : nullptr;
}

// An answer from an unknown sender, or without a description object, is dropped; a missing sdp or
// type is handed to the peer as empty text.
void ViewerPeers::takeAnswer(const Json &message)
{
    const QString from = textOr(JsonRead::text(message, "from"));
    CameraPeer *peer = peerOf(from);
    const Json *description = JsonRead::object(message, "description");
    if (!peer || !description)
        return;
    const QString sdp = textOr(JsonRead::text(*description, "sdp"));
    const QString sdpType = textOr(JsonRead::text(*description, "type"));
    qCDebug(lcFeatures).noquote() << "source received answer from" << from;
    peer->setRemoteDescription(sdpType, sdp);
}

void ViewerPeers::takeCandidate(const Json &message)
{
    const QString from = textOr(JsonRead::text(message, "from"));
    CameraPeer *peer = peerOf(from);
    const Json *candidate = JsonRead::object(message, "candidate");
    if (!peer || !candidate)
        return;
    IceCandidate ice;
    ice.candidate = textOr(JsonRead::text(*candidate, "candidate"));
    ice.sdpMid = JsonRead::text(*candidate, "sdpMid");
    // A line index that is missing or not an exact integer stays unset instead of becoming 0,
    // which would name the first media section.
    if (const auto index = JsonRead::exactInteger(*candidate, "sdpMLineIndex"))
        ice.sdpMLineIndex = int(*index);
    qCDebug(lcFeatures).noquote() << "source received remote candidate from" << from << ice.candidate;
    peer->addRemoteCandidate(ice);
}

void ViewerPeers::playTalkBackOf(const std::optional<QString> &heard, const QStringList &streams)
{
    for (const QString &clientId : streams) {
        if (CameraPeer *peer = peerOf(clientId)) {
            // An empty `heard` equals no client id, so every listed peer is then muted. Ids
            // without a peer are skipped.
            const bool on = heard == clientId;
            if (on)
                peer->setTalkVolume(1.0);
            peer->setTalkAudioEnabled(on);
        }
    }
}

bool ViewerPeers::isLoopbackIceAddress(const QString &address)
{
    const QString lower = address.toLower();
    return lower == QLatin1String("127.0.0.1") || lower == QLatin1String("::1") || lower == QLatin1String("localhost");
}

std::optional<QString> ViewerPeers::_preferredLocalIceHost() const
{
    const std::optional<LocalLanServerInfo> record = _context.lanServer();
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
        // A colon marks an IPv6 address, which is not used as a replacement.
        if (isLoopbackIceAddress(host) || host.contains(u':'))
            continue;
        return host;
    }
    return std::nullopt;
}

QString ViewerPeers::rewriteLocalIceCandidate(
    const QString &candidate, const QString &clientId, const std::optional<QString> &preferredHost) const
{
    const std::optional<QString> host = preferredHost ? preferredHost : _preferredLocalIceHost();
    if (!host)
        return candidate;
    QStringList fields = candidate.split(u' ');
    if (fields.size() < 6 || !isLoopbackIceAddress(fields[4]))
        return candidate;
    qCDebug(lcFeatures).noquote() << "source replacing loopback ICE host" << fields[4] << "with" << *host << "for"
                                  << clientId;
    fields[4] = *host;
    return fields.join(u' ');
}
