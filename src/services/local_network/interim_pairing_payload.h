#pragma once

#include <optional>

#include <QString>

/**
 * A stand-in for the camera's full pairing payload writer, holding only the top-level keys that the discovery
 * beacon reads (and the code, which the beacon must drop). It takes the writer's inputs and picks the first listed
 * route the same way (cloud, local, direct, custom), so a beacon built from it announces the same addresses.
 * Replace every use of it with the full writer once that exists; nothing else depends on it.
 */
class InterimPairingPayload
{
public:
    struct LanAddresses
    {
        QString serverHttp;
        QString serverWs;
        QString webUrl;
    };

    struct Inputs
    {
        // The camera's stream session.
        QString streamId;
        QString code;
        QString serverHttp;
        QString serverWs;
        std::optional<QString> routerHttp;
        QString webUrl;
        QString childId;
        QString childName;
        // Route switches of the current settings.
        bool cloudStreaming = true;
        bool localNetworkStreaming = false;
        bool directConnectionStreaming = false;
        bool customServerRoute = false; ///< custom server enabled and streaming
        QString customPlaybackUrl; ///< already resolved
        // The running LAN server, if any.
        std::optional<LanAddresses> lan;
    };

    /// The full pairing payload's JSON text, reduced to type, version, streamId, code, serverHttp, serverWs,
    /// routerHttp (only when the first route has one), childId, childName and web.
    static QString build(const Inputs &inputs);
};
