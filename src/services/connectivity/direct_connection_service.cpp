/*
 * Answers hotspot requests without opening anything, handing back the wanted network and a
 * message.
 */
#include "services/connectivity/direct_connection_service.h"

QString DirectConnectionService::unsupportedMessage()
{
    return QStringLiteral("Direct connection uses Android LocalOnlyHotspot. iOS, macOS, Windows, Linux and Web cannot "
                          "create or join this mode interchangeably from this application.");
}

DirectConnectionInfo DirectConnectionService::startAndroidHotspot(const QString &password, const QString &ssid)
{
    // supported and running keep their false defaults, and ssid and password stay unset because no
    // network was opened.
    DirectConnectionInfo info;
    info.preferredSsid = ssid;
    info.preferredPassword = password;
    info.message = unsupportedMessage();
    return info;
}

void DirectConnectionService::stopAndroidHotspot() {}

bool DirectConnectionService::bindToDirectHost(const QString &host)
{
    Q_UNUSED(host)
    return false;
}
