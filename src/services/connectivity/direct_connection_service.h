#pragma once

#include <QString>

#include "services/connectivity/direct_connection_info.h"

/**
 * The hotspot a phone camera opens for the direct route. A desktop cannot open that kind of hotspot, so this
 * service opens nothing: it reports the hotspot as unsupported and not running, with the network name and
 * password the user chose and a message the camera shows, and binding to a direct host always fails.
 */
class DirectConnectionService
{
public:
    static QString unsupportedMessage();

    DirectConnectionInfo startAndroidHotspot(const QString &password, const QString &ssid);
    void stopAndroidHotspot();
    bool bindToDirectHost(const QString &host);
};
