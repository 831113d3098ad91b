/*
 * Builds the message for the watch in small steps without state of its own: codeAccess gives the
 * access that works without a server, tokenAccess replaces it when the server's answer is
 * complete, and payload writes the chosen access into the message. The caller passes the current
 * time in, so equal inputs give equal times.
 */
#include "features/viewer/watch/watch_hand_off_payload.h"

namespace WatchHandOffPayload {

namespace {

/// The text form of a key; none when the key is absent or null (whose text form would read "null").
std::optional<QString> textAt(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return jsonToText(*found);
}

} // namespace

QString watchStreamTitle(const StreamHistoryItem &item)
{
    // The order is the preference. A device name of blanks only is passed over, and " Nursery "
    // becomes "Nursery".
    for (const std::optional<QString> &candidate : { item.deviceName(), item.childName() }) {
        const QString trimmed = candidate.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return item.name();
}

QString trustedViewerId(const WatchBridgeDevice &watch)
{
    return QStringLiteral("watch:") + watch.id;
}

QString trustedViewerName(const WatchBridgeDevice &watch, const QString &smartwatchText)
{
    return watch.name + QStringLiteral(" (") + smartwatchText + QLatin1Char(')');
}

WatchAccess codeAccess(const StreamHistoryItem &item, const Timestamp &now)
{
    // 300 seconds times 1000 gives 300000 milliseconds after now.
    return { item.code(), now.addMilliseconds(kCodeValiditySeconds * 1000) };
}

WatchAccess tokenAccess(const std::optional<Json> &answer, const WatchAccess &fallback)
{
    if (!answer || !answer->is_object())
        return fallback;
    const std::optional<QString> token = textAt(*answer, "token");
    const std::optional<QString> expiresText = textAt(*answer, "expiresAt");
    const std::optional<Timestamp> expiresAt = expiresText ? Timestamp::parse(*expiresText) : std::nullopt;
    // Token and expiry are taken together or not at all, so a server token never gets the pairing
    // code's expiry. An empty token counts as missing.
    if (!token || token->isEmpty() || !expiresAt)
        return fallback;
    return { *token, *expiresAt };
}

Json payload(const StreamHistoryItem &item, const WatchAccess &access, const WatchBridgeDevice &watch,
    const QString &smartwatchText, const Timestamp &createdAt)
{
    // These go into a copy, so the caller's item keeps its own code and name. When the access is
    // the pairing code itself, the stream's code stays the same.
    StreamHistoryItem::Changes changes;
    changes.code = access.token;
    changes.name = watchStreamTitle(item);
    changes.lastConnected = createdAt;
    Json json = Json::object();
    json["type"] = "open_stream";
    json["createdAt"] = toStdString(createdAt.toIsoString());
    json["expiresAt"] = toStdString(access.expiresAt.toIsoString());
    json["accessToken"] = toStdString(access.token);
    json["trustedViewerDeviceId"] = toStdString(trustedViewerId(watch));
    json["trustedViewerName"] = toStdString(trustedViewerName(watch, smartwatchText));
    json["stream"] = item.copyWith(changes).toJson();
    return json;
}

} // namespace WatchHandOffPayload
