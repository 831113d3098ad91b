/*
 * Decides how a viewer's peer connection is configured and how its state reads as a quality label.
 * Three of the functions are static and work from their arguments or the environment alone;
 * stunHost() yields a host in the form _peerConnectionConfig() takes. Only _recordQualitySample()
 * touches the object, scoring the current _quality into _qualityHistory.
 */
#include "features/streaming/stream_screen_state.h"

Json StreamScreenState::_peerConnectionConfig(bool local, const QString &stunHost)
{
    Json iceServers = Json::array();
    // Viewers on the camera's own LAN server reach it directly; nobody gets a TURN server or credentials.
    if (!local)
        iceServers.push_back(
            Json { { "urls", QStringLiteral("stun:%1:%2").arg(stunHost).arg(kStunPort).toStdString() } });
    Json config = Json::object();
    config["iceServers"] = std::move(iceServers);
    config["sdpSemantics"] = "unified-plan";
    config["iceCandidatePoolSize"] = 0;
    return config;
}

QString StreamScreenState::_qualityFromConnectionState(const QString &state)
{
    struct Row
    {
        const char *name;
        const char *label;
    };
    // Matching is exact and case-sensitive, so each spelling needs its own row: "checking" gives
    // "Connecting", while "closed" has no row and comes back as "closed".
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
    for (const Row &row : rows) {
        if (state == QLatin1String(row.name))
            return QString::fromLatin1(row.label);
    }
    return state;
}

QString StreamScreenState::stunHost()
{
    // A value of nothing but spaces trims to empty and counts as unset, so the default host is
    // used.
    const QString configured = qEnvironmentVariable("VELMORA_STUN_HOST").trimmed();
    return configured.isEmpty() ? QString::fromLatin1(kDefaultStunHost) : configured;
}

void StreamScreenState::_recordQualitySample()
{
    appendQualitySample(_qualityHistory, QualitySample { qualityScoreForLabel(_quality) });
}
