/*
 * Talks to the watch side through a platform channel. Every request passes through call, which
 * sorts the reply into no implementation, platform error or value; the public methods then check
 * the value's type and fall back to false, an empty list or std::nullopt. A platform error leaves
 * them as WatchBridgeError, except in getAndClearPendingStream, which turns any failure into
 * std::nullopt.
 */
#include "services/watch/watch_bridge_service.h"

WatchBridgeDevice WatchBridgeDevice::fromJson(const Json &map)
{
    // The fallback serves an absent key; a value that is present goes through jsonToText whatever
    // its type.
    auto textOf = [&](const char *key, const QString &fallback) {
        const auto it = map.find(key);
        return it == map.end() ? fallback : jsonToText(*it);
    };
    // Just the JSON value true counts, so 1 or the text "true" reads as false.
    auto isTrue = [&](const char *key) {
        const auto it = map.find(key);
        return it != map.end() && it->is_boolean() && it->get<bool>();
    };
    return {textOf("id", QString()), textOf("name", QStringLiteral("Wear OS watch")), isTrue("nearby"),
            isTrue("appInstalled")};
}

WatchBridgeService::WatchBridgeService(std::shared_ptr<PlatformChannel> channel)
    : _channel(channel ? std::move(channel)
                       : std::make_shared<MissingPlatformChannel>(QString::fromLatin1(kChannelName)))
{
}

// std::nullopt means that the platform does not implement the method. A JSON null in the reply is
// still a value, which is why callers test the type as well.
std::optional<Json> WatchBridgeService::call(const char *method, const Json &arguments)
{
    const ChannelReply reply = _channel->invoke(QString::fromLatin1(method), arguments);
    switch (reply.status) {
    case ChannelReply::Status::MissingImplementation:
        return std::nullopt;
    case ChannelReply::Status::PlatformError:
        throw WatchBridgeError(reply.message);
    case ChannelReply::Status::Value:
        break;
    }
    return reply.value;
}

// No implementation and an answer that is not a boolean both read as false, while a platform error
// passes through as an exception.
bool WatchBridgeService::callForFlag(const char *method, const Json &arguments)
{
    const std::optional<Json> answer = call(method, arguments);
    return answer && answer->is_boolean() && answer->get<bool>();
}

bool WatchBridgeService::supported()
{
    return callForFlag("isSupported");
}

QList<WatchBridgeDevice> WatchBridgeService::connectedWatches()
{
    const std::optional<Json> answer = call("connectedWatches");
    QList<WatchBridgeDevice> devices;
    if (!answer || !answer->is_array())
        return devices;
    for (const Json &item : *answer) {
        if (!item.is_object())
            continue;
        WatchBridgeDevice device = WatchBridgeDevice::fromJson(item);
        // A watch whose id is absent or empty is left out of the list.
        if (!device.id.isEmpty())
            devices.append(device);
    }
    return devices;
}

bool WatchBridgeService::sendStreamToWatch(const QString &nodeId, const Json &payload)
{
    Json arguments = Json::object();
    arguments["nodeId"] = nodeId.toStdString();
    // The payload travels as JSON text inside the arguments, not as a nested object.
    arguments["payload"] = payload.dump();
    return callForFlag("sendStreamToWatch", arguments);
}

bool WatchBridgeService::openWearInstall()
{
    return callForFlag("openWearInstall");
}

std::optional<StreamHistoryItem> WatchBridgeService::getAndClearPendingStream()
{
    try {
        const std::optional<Json> answer = call("getAndClearPendingStream");
        if (!answer || !answer->is_string() || answer->get<std::string>().empty())
            return std::nullopt;
        // The answer is itself a JSON text, so it is parsed here, and the camera is read from the
        // "stream" object within it. Text that does not parse, or has no such object, counts as no
        // camera.
        const std::optional<Json> parsed = tryParseJson(QByteArray::fromStdString(answer->get<std::string>()));
        if (!parsed || !parsed->is_object())
            return std::nullopt;
        const auto stream = parsed->find("stream");
        if (stream == parsed->end() || !stream->is_object())
            return std::nullopt;
        return StreamHistoryItem::fromJson(*stream);
    } catch (...) {
        // A camera handed over from the watch is a convenience: any failure just means there is none.
        return std::nullopt;
    }
}
