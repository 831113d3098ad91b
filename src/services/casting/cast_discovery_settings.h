#pragma once

#include <QHostAddress>

#include "services/casting/mdns_client.h"

/// Where the casting searches send and how long they listen. The defaults are the product's; tests shorten the
/// times and point the searches at responders of their own.
struct CastDiscoverySettings
{
    MdnsClient::Endpoint mdns;
    QHostAddress ssdpAddress { QStringLiteral("239.255.255.250") };
    quint16 ssdpPort = 1900;

    int mdnsPointerQuietMs = 4000;
    int mdnsLookupTimeoutMs = MdnsClient::kDefaultLookupTimeoutMs;
    int mdnsTextQuietMs = 800;
    int mdnsAddressWaitMs = 800;
    int ssdpWindowMs = 4000;
    int ssdpQuietMs = 4300;
    int friendlyNameTimeoutMs = 2000;
};
