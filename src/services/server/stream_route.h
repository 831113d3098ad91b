#pragma once

#include <optional>

#include <QString>

#include "models/json_support.h"

/**
 * The route of a stream as the API server and a camera's LAN server answer it: where the stream is served over
 * HTTP and where its signalling runs, plus the camera's registration metadata as the server keeps it. Readers
 * use serverHttp and serverWs and fall back to what they had for each value that is absent.
 */
class StreamRoute
{
public:
    StreamRoute() = default;
    StreamRoute(std::optional<QString> streamId, std::optional<QString> serverHttp, std::optional<QString> serverWs,
        Json metadata);

    const std::optional<QString> &streamId() const { return _streamId; }
    const std::optional<QString> &serverHttp() const { return _serverHttp; }
    const std::optional<QString> &serverWs() const { return _serverWs; }
    /// Always a JSON object (empty when the route had none).
    const Json &metadata() const { return _metadata; }

    /// {streamId, serverHttp, serverWs, metadata} in that order; absent texts are left out.
    Json toJson() const;
    /// Strict: a present value of the wrong type raises JsonTypeError.
    static StreamRoute fromJson(const Json &object);

    bool operator==(const StreamRoute &other) const = default;

private:
    std::optional<QString> _streamId;
    std::optional<QString> _serverHttp;
    std::optional<QString> _serverWs;
    Json _metadata = Json::object();
};
