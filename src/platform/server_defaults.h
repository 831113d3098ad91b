#pragma once

#include <optional>

#include <QString>

/**
 * The app's default API server base and signalling relay addresses, and the product web site. All are build
 * settings; the environment variables VELMORA_API_BASE, VELMORA_RELAY_URL and VELMORA_SITE_BASE, when set and not
 * empty, override them for this run (tests and self-hosted stand-ins point them elsewhere). Read anew on every call.
 */
namespace ServerDefaults {

QString apiBase();
QString relayUrl();
QString siteBase();

/// The address VELMORA_API_BASE / VELMORA_RELAY_URL names for this run; none when it is unset or empty.
std::optional<QString> apiBaseFromEnvironment();
std::optional<QString> relayUrlFromEnvironment();

} // namespace ServerDefaults
