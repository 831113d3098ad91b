/*
 * Builds the ICE configuration of a peer connection as JSON and turns it into the form the media
 * engine takes. The choice between LAN and STUN is made once, in the JSON; the engine side copies
 * what it finds there. Two further helpers turn connection states and SDP text into short readable
 * strings. Nothing is kept between calls, and the environment is read again whenever the default
 * host is needed.
 */
#include "services/streaming/peer_connection_setup.h"

#include <QStringList>

namespace PeerConnectionSetup {

// An unset variable and one holding just blanks are both empty after trimming, so either falls
// back to the default host.
QString stunHost()
{
    const QString configured = qEnvironmentVariable("VELMORA_STUN_HOST").trimmed();
    return configured.isEmpty() ? QString::fromLatin1(kDefaultStunHost) : configured;
}

Json _peerConnectionConfig(bool lan, const QString &stunServer)
{
    // On the LAN this stays an empty array rather than being left out, so the key exists in both
    // cases. Off the LAN a host "h" gives the one entry "stun:h:19302".
    Json iceServers = Json::array();
    // Peers on the camera's own LAN server reach each other directly; nobody gets a TURN server or credentials.
    if (!lan)
        iceServers.push_back(
            Json { { "urls", QStringLiteral("stun:%1:%2").arg(stunServer).arg(kStunPort).toStdString() } });
    Json config = Json::object();
    config["iceServers"] = std::move(iceServers);
    config["sdpSemantics"] = "unified-plan";
    config["iceCandidatePoolSize"] = 0;
    return config;
}

// Takes the URL of each server object whose "urls" is a single string. Entries of another shape,
// such as a list of URLs, are skipped, and a missing or non-array "iceServers" leaves the engine
// without servers.
WebRtcPeer::Config engineConfig(const Json &config, bool loopback)
{
    WebRtcPeer::Config engine;
    const auto servers = config.find("iceServers");
    if (servers != config.end() && servers->is_array()) {
        for (const Json &server : *servers) {
            if (server.is_object() && server.contains("urls") && server["urls"].is_string())
                engine.iceServerUrls.append(QString::fromStdString(server["urls"].get<std::string>()));
        }
    }
    engine.addLoopbackAddress = loopback;
    return engine;
}

QString _qualityFromConnectionState(const QString &state)
{
    struct Row
    {
        const char *name;
        const char *label;
    };
    static constexpr Row rows[] = {
        { "RTCPeerConnectionStateConnected", "Good" },
        { "RTCIceConnectionStateConnected", "Good" },
        { "RTCIceConnectionStateCompleted", "Good" },
        { "connected", "Good" },
        { "completed", "Good" },
        { "RTCPeerConnectionStateConnecting", "Connecting" },
        { "RTCIceConnectionStateChecking", "Connecting" },
        { "checking", "Connecting" },
        { "connecting", "Connecting" },
        { "RTCPeerConnectionStateDisconnected", "Weak" },
        { "RTCIceConnectionStateDisconnected", "Weak" },
        { "disconnected", "Weak" },
        { "RTCPeerConnectionStateFailed", "Failed" },
        { "RTCIceConnectionStateFailed", "Failed" },
        { "failed", "Failed" },
    };
    // The comparison is exact, case included: "checking" gives "Connecting", while "new" matches
    // no row and comes back as "new".
    for (const Row &row : rows) {
        if (state == QLatin1String(row.name))
            return QString::fromLatin1(row.label);
    }
    return state;
}

QString _sdpCandidateSummary(const std::optional<QString> &sdp)
{
    if (!sdp || sdp->isEmpty())
        return QStringLiteral("(no sdp)");
    QStringList found;
    for (const QString &line : sdp->split(u'\n')) {
        // SDP lines end in CR LF, so splitting at the line feed leaves a carriage return that
        // trimming removes.
        if (line.startsWith(QLatin1String("a=candidate:")) && found.size() < 8)
            found.append(line.trimmed());
    }
    if (found.isEmpty())
        return QStringLiteral("(sdp candidates: none)");
    return QStringLiteral("(sdp candidates: ") + found.join(QStringLiteral(" | ")) + u')';
}

} // namespace PeerConnectionSetup
