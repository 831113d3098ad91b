#pragma once

#include <optional>
#include <vector>

#include <QList>
#include <QString>
#include <QUrl>

#include "models/json_support.h"

/// One camera as a pairing input describes it: its stream id and code, the route it is reached on, and every
/// usable route of the payload as alternatives. Built only by PairingPayloadReader and the manual code path.
struct ParsedPairing
{
    QString streamId; ///< always a UUID text
    QString code; ///< always a UUID text
    QString serverHttp; ///< empty only for the custom server route
    QString serverWs; ///< empty only for the custom server route
    std::optional<QString> childId;
    std::optional<QString> childName;
    QString method = QStringLiteral("cloud"); ///< "cloud", "local", "direct", "custom" or whatever the payload says
    std::optional<QString> label;
    std::optional<QString> web; ///< for the custom route, its playback page
    std::optional<QString> deviceName; ///< as the payload has it, not trimmed
    std::optional<Json> hotspot; ///< the direct route's hotspot description (an object)
    QList<QUrl> directCandidates;
    std::vector<ParsedPairing> alternatives; ///< empty inside an alternative and for a link

    bool operator==(const ParsedPairing &other) const = default;
};
