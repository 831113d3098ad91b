#include "services/connectivity/direct_connection_info.h"

namespace {

// The platform this build runs on, as the pairing payload names it.
const char *platformName()
{
#if defined(Q_OS_WIN)
    return "windows";
#elif defined(Q_OS_MACOS)
    return "macos";
#else
    return "linux";
#endif
}

void putWhenNotEmpty(Json &json, const char *key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        json[key] = toStdString(*value);
}

} // namespace

Json DirectConnectionInfo::toJson() const
{
    Json json = Json::object();
    json["platform"] = platformName();
    json["supported"] = supported;
    json["running"] = running;
    putWhenNotEmpty(json, "ssid", ssid);
    putWhenNotEmpty(json, "password", password);
    putWhenNotEmpty(json, "preferredSsid", preferredSsid);
    putWhenNotEmpty(json, "preferredPassword", preferredPassword);
    putWhenNotEmpty(json, "message", message);
    return json;
}
