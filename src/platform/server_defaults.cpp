/*
 * Resolves each server address from its environment variable, falling back to the value compiled
 * into the build; nothing is cached between calls.
 */
#include "platform/server_defaults.h"

#include <QtGlobal>

namespace {

std::optional<QString> fromEnvironment(const char *variable)
{
    // Trimming makes a variable of blanks only count as unset, so it cannot replace the default
    // with an unusable address.
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

QString fromEnvironmentOr(const char *variable, const char *buildDefault)
{
    return fromEnvironment(variable).value_or(QString::fromUtf8(buildDefault));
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

// Unlike apiBase(), tells an override apart from the build's default.
std::optional<QString> apiBaseFromEnvironment()
{
    return fromEnvironment("VELMORA_API_BASE");
}

std::optional<QString> relayUrlFromEnvironment()
{
    return fromEnvironment("VELMORA_RELAY_URL");
}

} // namespace ServerDefaults
