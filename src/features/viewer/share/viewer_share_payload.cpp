/*
 * Builds what is shared about a stream from its history item: payload() gives a JSON object, and
 * shareText() puts the name, the web link and an already serialised payload on successive lines.
 * Both take the link from webUrlFor(), so they agree as long as the caller passes the same item.
 */
#include "features/viewer/share/viewer_share_payload.h"

#include "models/stream_session.h"

namespace ViewerSharePayload {

namespace {

Json textOrNull(const std::optional<QString> &value)
{
    // An unset value becomes null, so the key itself stays in the payload.
    return value ? Json(toStdString(*value)) : Json(nullptr);
}

} // namespace

QString webUrlFor(const StreamHistoryItem &item)
{
    return StreamSession::webUrlFor(item.code(), item.serverHttp(), item.streamId());
}

Json payload(const StreamHistoryItem &item)
{
    Json json = Json::object();
    json["type"] = "tavrin_stream";
    json["version"] = 2;
    json["streamId"] = toStdString(item.streamId());
    json["code"] = toStdString(item.code());
    json["serverHttp"] = toStdString(item.serverHttp());
    json["serverWs"] = toStdString(item.serverWs());
    json["childId"] = textOrNull(item.childId());
    json["childName"] = textOrNull(item.childName());
    json["web"] = toStdString(webUrlFor(item));
    return json;
}

QString shareText(const StreamHistoryItem &item, const QString &payloadJson)
{
    return item.name() + QLatin1Char('\n') + webUrlFor(item) + QLatin1Char('\n') + payloadJson;
}

} // namespace ViewerSharePayload
