/*
 * Gives a peer one spelling, since toIPv4Address also converts IPv4-mapped IPv6 addresses.
 */
#include "platform/peer_address.h"

QString peerAddressText(const QHostAddress &address)
{
    if (address.isNull())
        return QString();
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}
