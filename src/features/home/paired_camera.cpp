/*
 * Builds the history entry that is saved for a paired camera. A looked-up route is first checked
 * with isUsableRoute() and then merged with the pairing by fromRoute(); custom() needs no route
 * and takes the playback page instead. Both fill the gaps from the current child, and the caller
 * passes the time in.
 */
#include "features/home/paired_camera.h"

#include <QUrl>

#include "services/streaming/pairing_payload_reader.h"

namespace {

bool hasSchemeAndHost(const QString &text, std::initializer_list<const char *> schemes)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    for (const char *scheme : schemes) {
        if (url.scheme() == QLatin1String(scheme))
            return true;
    }
    return false;
}

// A metadata value only counts when it is a text: a server that sends another type names nothing.
std::optional<QString> metadataText(const Json &metadata, const char *key)
{
    const auto value = metadata.find(key);
    if (value == metadata.end() || !value->is_string())
        return std::nullopt;
    return toQString(value->get<std::string>());
}

// The pointer leads into `metadata` and is good only while that object lives unchanged; a missing
// key gives null, which cleanOptionalText() accepts.
const Json *field(const Json &metadata, const char *key)
{
    const auto value = metadata.find(key);
    return value == metadata.end() ? nullptr : &*value;
}

} // namespace

bool PairedCamera::isUsableRoute(const StreamRoute &route)
{
    // An absent address is fine, since fromRoute() then takes the pairing's own.
    if (route.serverHttp() && !PairingPayloadReader::isWebAddress(*route.serverHttp()))
        return false;
    return !route.serverWs() || hasSchemeAndHost(*route.serverWs(), { "ws", "wss" });
}

StreamHistoryItem PairedCamera::fromRoute(
    const ParsedPairing &pairing, const StreamRoute &route, const ChildProfile &currentChild, Timestamp now)
{
    const Json &meta = route.metadata();
    // The first non-blank source wins: the route's deviceName, the pairing's, then the route's
    // deviceModel and platform. With only {"platform": "android"} known, the device is called
    // "android".
    std::optional<QString> deviceName = cleanOptionalText(field(meta, "deviceName"));
    if (!deviceName)
        deviceName = pairing.deviceName;
    if (!deviceName)
        deviceName = cleanOptionalText(field(meta, "deviceModel"));
    if (!deviceName)
        deviceName = cleanOptionalText(field(meta, "platform"));
    // Unlike the device name, these are not trimmed or checked for blanks: an empty text in the
    // metadata still wins over the pairing and the current child.
    const QString childId = metadataText(meta, "childId").value_or(pairing.childId.value_or(currentChild.id()));
    const QString childName
        = metadataText(meta, "childName").value_or(pairing.childName.value_or(currentChild.name()));
    // Without a device name the entry is shown under the child's name, while its deviceName stays
    // empty.
    return StreamHistoryItem({ .name = deviceName.value_or(childName),
        .streamId = pairing.streamId,
        .code = pairing.code,
        .serverWs = route.serverWs().value_or(pairing.serverWs),
        .serverHttp = route.serverHttp().value_or(pairing.serverHttp),
        .lastConnected = now,
        .connectionMethod = pairing.method,
        .childId = childId,
        .childName = childName,
        .deviceName = deviceName });
}

StreamHistoryItem PairedCamera::custom(const ParsedPairing &pairing, const QString &playbackPage,
    const ChildProfile &currentChild, const QString &fallbackName, Timestamp now)
{
    // A custom server has no signalling address, so serverWs is empty and serverHttp holds the
    // playback page itself.
    return StreamHistoryItem({ .name = pairing.label.value_or(fallbackName),
        .streamId = pairing.streamId,
        .code = pairing.code,
        .serverWs = QString(),
        .serverHttp = QUrl(playbackPage).toString(),
        .lastConnected = now,
        .connectionMethod = QStringLiteral("custom"),
        .childId = pairing.childId.value_or(currentChild.id()),
        .childName = pairing.childName.value_or(currentChild.name()),
        .deviceName = pairing.deviceName });
}

std::optional<QString> PairedCamera::cleanOptionalText(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    const QString text = jsonToText(*value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}
