#pragma once

#include <QString>

#include "models/timestamp.h"

/// One camera heard on the local network by a search: where to ask it for pairing, never its code.
struct DiscoveredVelmoraStream
{
    QString streamId;
    QString name;
    QString serverHttp;
    QString payload; ///< the beacon payload's JSON text
    Timestamp seenAt; ///< local time the latest beacon of this stream arrived

    bool operator==(const DiscoveredVelmoraStream &other) const = default;
};
