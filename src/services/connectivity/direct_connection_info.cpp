/*
 * Turns the hotspot state into JSON, leaving out texts that are missing or empty.
 */
#include "services/connectivity/direct_connection_info.h"

namespace {

// Plain QString members convert to a filled optional here, so for them only the empty check can
// drop the key.
void putWhenNotEmpty(Json &json, const char *key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        json[key] = toStdString(*value);
}

} // namespace

QString DirectConnectionInfo::platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    // Reached on every system other than Windows and macOS, not just Linux.
    return QStringLiteral("linux");
#endif
}

Json DirectConnectionInfo::toJson() const
{
    Json json = Json::object();
    json["platform"] = toStdString(platformName());
    json["supported"] = supported;
    json["running"] = running;
    putWhenNotEmpty(json, "ssid", ssid);
    putWhenNotEmpty(json, "password", password);
    putWhenNotEmpty(json, "preferredSsid", preferredSsid);
    putWhenNotEmpty(json, "preferredPassword", preferredPassword);
    putWhenNotEmpty(json, "message", message);
    return json;
}
