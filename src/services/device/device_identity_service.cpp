/*
 * Trims the host name first, so a blank one also gets the fallback.
 */
#include "services/device/device_identity_service.h"

#include <QHostInfo>

QString DeviceIdentityService::defaultDisplayName() const
{
    const QString host = QHostInfo::localHostName().trimmed();
    return host.isEmpty() ? QStringLiteral("Velmora device") : host;
}
