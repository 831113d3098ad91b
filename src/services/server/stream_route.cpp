/*
 * Carries a stream's route to and from JSON, keeping an absent text distinct from an empty one in
 * both directions.
 */
#include "services/server/stream_route.h"

StreamRoute::StreamRoute(
    std::optional<QString> streamId, std::optional<QString> serverHttp, std::optional<QString> serverWs, Json metadata)
    : _streamId(std::move(streamId))
    , _serverHttp(std::move(serverHttp))
    , _serverWs(std::move(serverWs))
    , _metadata(metadata.is_object() ? std::move(metadata) : Json::object())
{
}

Json StreamRoute::toJson() const
{
    Json json = Json::object();
    // Skipping an absent text instead of writing null or "" lets the output be read back as the
    // same route.
    if (_streamId)
        json["streamId"] = toStdString(*_streamId);
    if (_serverHttp)
        json["serverHttp"] = toStdString(*_serverHttp);
    if (_serverWs)
        json["serverWs"] = toStdString(*_serverWs);
    json["metadata"] = _metadata;
    return json;
}

StreamRoute StreamRoute::fromJson(const Json &object)
{
    // Null when the route has no metadata, which then becomes an empty object.
    const Json *metadata = JsonRead::object(object, "metadata");
    return StreamRoute(JsonRead::text(object, "streamId"), JsonRead::text(object, "serverHttp"),
        JsonRead::text(object, "serverWs"), metadata ? *metadata : Json::object());
}
