#pragma once

#include <optional>

#include <QString>

#include "models/child_profile.h"
#include "models/json_support.h"
#include "models/stream_history_item.h"
#include "models/timestamp.h"
#include "services/server/stream_route.h"
#include "services/streaming/parsed_pairing.h"

/**
 * The saved camera that a pairing becomes: from the route its server answered, or, for a custom media server,
 * from the confirmed playback page. What the route's metadata says wins over the pairing, and the current child
 * stands in for a camera that names none.
 */
class PairedCamera
{
public:
    /// False for a route whose addresses cannot be used: present but empty, or not http(s) and ws(s) URLs.
    static bool isUsableRoute(const StreamRoute &route);

    static StreamHistoryItem fromRoute(
        const ParsedPairing &pairing, const StreamRoute &route, const ChildProfile &currentChild, Timestamp now);
    /// `playbackPage` is an http(s) URL; `fallbackName` names a pairing without a label.
    static StreamHistoryItem custom(const ParsedPairing &pairing, const QString &playbackPage,
        const ChildProfile &currentChild, const QString &fallbackName, Timestamp now);

    /// Trimmed text form of a JSON value; none, null and blank read as none.
    static std::optional<QString> cleanOptionalText(const Json *value);
};
