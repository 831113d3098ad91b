#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "models/json_support.h"
#include "models/timestamp.h"
#include "services/local_network/discovered_velmora_stream.h"

/**
 * The two datagrams of LAN discovery, each one JSON object in UTF-8:
 * - the query a search sends: {type "tavrin_discovery_query", version 1, sentAt};
 * - the beacon a camera sends: {type "tavrin_discovery", version 1, streamId, name, serverHttp, payload, sentAt},
 *   whose payload is a cut-down pairing payload that tells a viewer where to ask for pairing and never carries the
 *   pairing code, the web link or the connection methods.
 * sentAt is the sender's local time without a zone.
 */
class DiscoveryMessages
{
public:
    static constexpr const char *kQueryType = "tavrin_discovery_query";
    static constexpr const char *kBeaconType = "tavrin_discovery";
    static constexpr const char *kDefaultName = "Velmora";

    static QByteArray query(const Timestamp &sentAt);

    /// The beacon for a camera whose full pairing payload is `pairingPayloadJson`. Raises JsonTypeError when that
    /// text is not a JSON object.
    static QByteArray beacon(const QString &pairingPayloadJson, const Timestamp &sentAt);

    /// The cut-down payload a beacon carries, built from the full pairing payload object.
    static Json beaconPayload(const Json &pairingPayload);

    static bool isQuery(const Json &message);

    /// The stream a beacon announces; std::nullopt for anything else, or a beacon without stream id or payload.
    static std::optional<DiscoveredVelmoraStream> readBeacon(const Json &message, const Timestamp &seenAt);
};
