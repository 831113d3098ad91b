/*
 * Builds and recognises the discovery datagrams. For a beacon, the pairing payload text is parsed,
 * its stream id and HTTP address go to the top level, and beaconPayload picks the keys of the
 * inner payload. Reading works on an already parsed object: the type is checked first, then the
 * stream id and payload, without which the message is dropped.
 */
#include "services/local_network/discovery_messages.h"

namespace {

// A key's value as it stands, or null when the key is absent.
Json valueOrNull(const Json &object, const char *key)
{
    auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

// Unlike valueOrNull, this leaves the key out: a pairing payload holding only streamId gives a
// null serverHttp but no childId at all.
void copyWhenPresent(const Json &from, Json &to, const char *key)
{
    auto it = from.find(key);
    if (it != from.end() && !it->is_null())
        to[key] = *it;
}

QString beaconName(const Json &pairingPayload)
{
    // childName is tried before babyName, and the first one with a text form wins.
    for (const char *key : {"childName", "babyName"}) {
        if (std::optional<QString> name = JsonRead::textForm(pairingPayload, key))
            return *name;
    }
    return QString::fromLatin1(DiscoveryMessages::kDefaultName);
}

QByteArray encode(const Json &message)
{
    return dumpJson(message).toUtf8();
}

} // namespace

QByteArray DiscoveryMessages::query(const Timestamp &sentAt)
{
    Json message = Json::object();
    message["type"] = kQueryType;
    message["version"] = 1;
    message["sentAt"] = toStdString(sentAt.toLocal().toIsoString());
    return encode(message);
}

Json DiscoveryMessages::beaconPayload(const Json &pairingPayload)
{
    // Keys are picked one by one rather than removed from a copy, so a key added to the pairing
    // payload stays out until it is listed here.
    Json payload = Json::object();
    payload["type"] = "tavrin_stream";
    payload["streamId"] = valueOrNull(pairingPayload, "streamId");
    payload["serverHttp"] = valueOrNull(pairingPayload, "serverHttp");
    payload["serverWs"] = valueOrNull(pairingPayload, "serverWs");
    copyWhenPresent(pairingPayload, payload, "childId");
    copyWhenPresent(pairingPayload, payload, "childName");
    payload["requiresPairingCode"] = true;
    return payload;
}

QByteArray DiscoveryMessages::beacon(const QString &pairingPayloadJson, const Timestamp &sentAt)
{
    const Json pairingPayload = parseJsonObject(pairingPayloadJson);
    Json message = Json::object();
    message["type"] = kBeaconType;
    message["version"] = 1;
    message["streamId"] = valueOrNull(pairingPayload, "streamId");
    message["name"] = toStdString(beaconName(pairingPayload));
    message["serverHttp"] = valueOrNull(pairingPayload, "serverHttp");
    // The payload goes in as a string of JSON, not a nested object, so a receiver has to parse it
    // separately.
    message["payload"] = toStdString(dumpJson(beaconPayload(pairingPayload)));
    message["sentAt"] = toStdString(sentAt.toLocal().toIsoString());
    return encode(message);
}

bool DiscoveryMessages::isQuery(const Json &message)
{
    // A missing text form is an empty optional, which compares unequal to the type, so such a
    // message is no query.
    return JsonRead::textForm(message, "type") == QLatin1String(kQueryType);
}

std::optional<DiscoveredVelmoraStream> DiscoveryMessages::readBeacon(const Json &message, const Timestamp &seenAt)
{
    if (JsonRead::textForm(message, "type") != QLatin1String(kBeaconType))
        return std::nullopt;
    DiscoveredVelmoraStream stream;
    stream.streamId = JsonRead::textForm(message, "streamId").value_or(QString());
    stream.payload = JsonRead::textForm(message, "payload").value_or(QString());
    if (stream.streamId.isEmpty() || stream.payload.isEmpty())
        return std::nullopt;
    stream.name = JsonRead::textForm(message, "name").value_or(QString::fromLatin1(kDefaultName));
    stream.serverHttp = JsonRead::textForm(message, "serverHttp").value_or(QString());
    stream.seenAt = seenAt;
    return stream;
}
