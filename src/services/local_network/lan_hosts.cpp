/*
 * Gathers this computer's IPv4 addresses and sorts them by how likely a viewer is to reach them.
 * `current` collects interface and address pairs from the system and hands them to `order`, which
 * drops non-private and repeated addresses and puts the rest into four buckets picked by
 * `groupOf`. Joining the buckets from 0 to 3 gives the result, and no state is kept between calls.
 */
#include "services/local_network/lan_hosts.h"

#include <array>
#include <initializer_list>

#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>

namespace {

bool containsAny(const QString &name, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        if (name.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

// 0-based index of the preference group (0 best).
int groupOf(const QString &interfaceName, const QString &address)
{
    const QString name = interfaceName.toLower();
    const bool cellular = containsAny(name, { "rmnet", "ccmni" });
    const bool hotspotLike = containsAny(name, { "swlan", "softap", "p2p", "ap" });
    const bool wifi = containsAny(name, { "wlan", "wifi", "wl" });
    if (wifi && !hotspotLike && !cellular)
        return 0;
    if (cellular)
        return 3;
    if (address.startsWith(QLatin1String("192.168.")))
        return 1;
    if (hotspotLike || address.startsWith(QLatin1String("10.")))
        return 2;
    return 3;
}

} // namespace

bool LanHosts::isPrivate(const QString &address)
{
    static const QRegularExpression range172(QStringLiteral("^172\\.(1[6-9]|2\\d|3[0-1])\\."));
    return address.startsWith(QLatin1String("10.")) || address.startsWith(QLatin1String("192.168."))
        || range172.match(address).hasMatch();
}

QStringList LanHosts::order(const QList<InterfaceAddress> &addresses)
{
    std::array<QStringList, 4> groups;
    QStringList seen;
    for (const InterfaceAddress &entry : addresses) {
        // For an address listed on two interfaces, the first one seen decides the group.
        if (!isPrivate(entry.address) || seen.contains(entry.address))
            continue;
        seen.append(entry.address);
        groups[groupOf(entry.interfaceName, entry.address)].append(entry.address);
    }
    QStringList ordered;
    for (const QStringList &group : groups)
        ordered += group;
    return ordered;
}

QStringList LanHosts::current()
{
    QList<InterfaceAddress> addresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : networkInterface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isLinkLocal())
                continue;
            addresses.append({ networkInterface.name(), ip.toString() });
        }
    }
    return order(addresses);
}
