#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/**
 * The private IPv4 addresses of this computer in the order a viewer should try them: Wi-Fi first, then other
 * 192.168.x.x networks, then hotspot-like interfaces and 10.x.x.x networks, then the rest (cellular last).
 * Within a group the system's own order of interfaces and addresses is kept; each address appears once.
 */
class LanHosts
{
public:
    struct InterfaceAddress
    {
        QString interfaceName;
        QString address; ///< IPv4 text
    };

    /// Walks the system's interfaces (IPv4 only, no loopback, no link-local).
    static QStringList current();
    /// The ordering itself, over addresses in the system's order.
    static QStringList order(const QList<InterfaceAddress> &addresses);
    static bool isPrivate(const QString &address);
};
