#pragma once

#include <optional>

#include <QString>

#include "models/json_support.h"

/// The state of the direct route's hotspot: whether this computer can open one, whether it runs, the network it
/// opened, the network the user asked for, and a message for the user when it cannot run.
struct DirectConnectionInfo
{
    bool supported = false;
    bool running = false;
    std::optional<QString> ssid; ///< the network actually opened
    std::optional<QString> password;
    QString preferredSsid;
    QString preferredPassword;
    std::optional<QString> message;

    /// {platform, supported, running, then ssid, password, preferredSsid, preferredPassword and message, each
    /// only when present and not empty}. The network name and password are meant for viewers joining the hotspot.
    Json toJson() const;

    /// The platform this build runs on, as pairing payloads name it ("windows", "linux", "macos").
    static QString platformName();

    bool operator==(const DirectConnectionInfo &other) const = default;
};
