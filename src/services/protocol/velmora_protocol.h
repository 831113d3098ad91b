#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "models/json_support.h"
#include "services/protocol/app_build_info.h"
#include "services/protocol/client_device_info.h"

/**
 * The client metadata: the description of itself that every client of the app sends when it registers on a
 * relay or a camera's LAN server, looks up or allocates a route, or asks for a watch token. Stateless; the
 * device and build information are read anew on every call and fall back to fixed values when unreadable.
 */
class VelmoraProtocol
{
public:
    static constexpr int kProtocolVersion = 1;
    static constexpr int kMinProtocolVersion = 1;

    /// The fifteen keys in their wire order, then `extra`: a key already present keeps its place and takes the
    /// extra's value, a new key is appended in the extra's order. `extra` must be a JSON object or null.
    static Json clientMetadata(const QString &deviceId, const QString &deviceName, const QString &clientRole,
        const Json &extra = Json::object());
    /// The metadata of a route lookup: role "viewer", no extra entries.
    static Json routeMetadata(const QString &deviceId, const QString &deviceName);

    static ClientDeviceInfo deviceInfo();
    static AppBuildInfo buildInfo();
    static QStringList capabilities();

    /// Where device facts come from; nullopt when the platform could not tell. Replaceable for tests.
    using DeviceFactsSource = std::function<std::optional<ClientDeviceInfo>()>;
    static void setDeviceFactsSource(DeviceFactsSource source);
    static std::optional<ClientDeviceInfo> readPlatformDeviceFacts();
};
