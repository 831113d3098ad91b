#pragma once

#include <optional>

#include <QString>

#include "models/json_support.h"
#include "platform/media/webrtc_peer.h"

/**
 * What the camera and the viewer share about a peer connection: its configuration, the quality label of its
 * connection states, and the candidate summary of its diagnostics. Stateless.
 */
namespace PeerConnectionSetup {

/// The public STUN server peers off the LAN are given (VELMORA_STUN_HOST overrides the host).
inline constexpr const char *kDefaultStunHost = "stun.l.google.com";
inline constexpr int kStunPort = 19302;

QString stunHost();

/// No ICE servers on the LAN (`lan`), else the one public STUN server; unified plan; no candidate pool; never a
/// TURN server or credentials.
Json _peerConnectionConfig(bool lan, const QString &stunServer = stunHost());

/// The media engine's form of that configuration. `loopback`: gather on 127.0.0.1 too (libnice skips it), for a
/// peer whose other end is on this computer.
WebRtcPeer::Config engineConfig(const Json &config, bool loopback);

/// The quality label of a peer-connection or ICE-connection state name (long or bare form); unknown names come
/// back unchanged.
QString _qualityFromConnectionState(const QString &state);

/// The first eight candidate lines of an SDP, for the debug log.
QString _sdpCandidateSummary(const std::optional<QString> &sdp);

} // namespace PeerConnectionSetup
