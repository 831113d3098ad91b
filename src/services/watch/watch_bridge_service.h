#pragma once

#include <memory>
#include <optional>
#include <stdexcept>

#include <QList>
#include <QString>

#include "models/json_support.h"
#include "models/stream_history_item.h"
#include "platform/platform_channel.h"

/// One watch as the native side of the watch bridge reports it.
struct WatchBridgeDevice
{
    QString id;
    QString name;
    bool nearby = false;
    bool appInstalled = false;

    /// `id` as text ("" when absent), `name` as text ("Wear OS watch" when absent); the flags only for JSON true.
    static WatchBridgeDevice fromJson(const Json &map);
    bool operator==(const WatchBridgeDevice &) const = default;
};

/// A platform error reported by the watch bridge's native side; it reaches the caller.
class WatchBridgeError : public std::runtime_error
{
public:
    explicit WatchBridgeError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

/**
 * The smartwatch hand-off over the "tavrin/watch_bridge" channel. Without a native side (as on the desktop) the
 * flag and list calls give false or an empty list; a platform error of the native side reaches the caller as
 * WatchBridgeError. Reading a pending stream swallows every error and gives none.
 */
class WatchBridgeService
{
public:
    static constexpr const char *kChannelName = "tavrin/watch_bridge";

    explicit WatchBridgeService(std::shared_ptr<PlatformChannel> channel = nullptr);

    bool supported();
    QList<WatchBridgeDevice> connectedWatches();
    bool sendStreamToWatch(const QString &nodeId, const Json &payload);
    bool openWearInstall();
    std::optional<StreamHistoryItem> getAndClearPendingStream();

private:
    /// The answer of a call; std::nullopt for a missing native side; throws for a platform error.
    std::optional<Json> call(const char *method, const Json &arguments = nullptr);
    bool callForFlag(const char *method, const Json &arguments = nullptr);

    std::shared_ptr<PlatformChannel> _channel;
};
