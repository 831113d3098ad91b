#pragma once

#include <QString>

#include "models/json_support.h"
#include "models/stream_history_item.h"

/**
 * What a viewer hands on when it shares the camera it watches: the camera's web link, the viewer's form of the
 * pairing payload (version 2, without connection methods, device name or router address, so a receiving device
 * looks the route up itself) and the share text. Pure functions of the saved camera.
 */
namespace ViewerSharePayload {

/// The camera's web page: the public viewer site for the product's hosts, else the camera's own origin (a LAN
/// camera's server), then "/watch/<streamId>?code=<code>".
QString webUrlFor(const StreamHistoryItem &item);
/// The nine keys in their order; a camera without a child writes null for both child keys.
Json payload(const StreamHistoryItem &item);
/// The name, the web link and the payload's JSON text, one per line.
QString shareText(const StreamHistoryItem &item, const QString &payloadJson);

} // namespace ViewerSharePayload
