#pragma once

#include <optional>

#include <QString>

#include "models/json_support.h"
#include "models/stream_history_item.h"
#include "models/timestamp.h"
#include "services/watch/watch_bridge_service.h"

/// What a watch may use to join the camera, and until when.
struct WatchAccess
{
    QString token;
    Timestamp expiresAt;
};

/**
 * The "open_stream" message that hands the watched camera over to a watch, and the names it carries. The watch
 * reads only "stream" (a saved camera, as the pairing intake stores it); the other keys are for the watch app.
 */
namespace WatchHandOffPayload {

/// How long the pairing code stands in for a watch token.
constexpr qint64 kCodeValiditySeconds = 300;

/// The camera's trimmed device name, else its trimmed child's name, else its own name.
QString watchStreamTitle(const StreamHistoryItem &item);
/// "watch:<id>": the id under which this installation trusts the watch as a viewer.
QString trustedViewerId(const WatchBridgeDevice &watch);
/// "<watch name> (<smartwatch>)".
QString trustedViewerName(const WatchBridgeDevice &watch, const QString &smartwatchText);
/// The pairing code, valid for 300 seconds from `now`.
WatchAccess codeAccess(const StreamHistoryItem &item, const Timestamp &now);
/// The server's watch token when its answer has a non-empty "token" and a readable "expiresAt"; else `fallback`.
WatchAccess tokenAccess(const std::optional<Json> &answer, const WatchAccess &fallback);
/// The message, keys in their order; "stream" is the camera with the access token as its code, the watch title
/// as its name and `createdAt` as its last connection.
Json payload(const StreamHistoryItem &item, const WatchAccess &access, const WatchBridgeDevice &watch,
    const QString &smartwatchText, const Timestamp &createdAt);

} // namespace WatchHandOffPayload
