#include "platform/server_defaults.h"

#include <QtGlobal>

namespace {

QString fromEnvironmentOr(const char *variable, const char *buildDefault)
{
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? QString::fromUtf8(buildDefault) : value;
}

} // namespace

namespace ServerDefaults {

QString apiBase()
{
    return fromEnvironmentOr("VELMORA_API_BASE", VELMORA_DEFAULT_API_BASE);
}

QString relayUrl()
{
    return fromEnvironmentOr("VELMORA_RELAY_URL", VELMORA_DEFAULT_RELAY_URL);
}

QString siteBase()
{
    return fromEnvironmentOr("VELMORA_SITE_BASE", VELMORA_DEFAULT_SITE_BASE);
}

} // namespace ServerDefaults
