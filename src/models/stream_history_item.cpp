#include "models/stream_history_item.h"

namespace {

Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

} // namespace

StreamHistoryItem StreamHistoryItem::copyWith(const Changes &c) const
{
    Fields f = _f;
    if (c.code)
        f.code = *c.code;
    if (c.lastConnected)
        f.lastConnected = *c.lastConnected;
    if (c.name)
        f.name = *c.name;
    if (c.thumbnailBase64)
        f.thumbnailBase64 = c.thumbnailBase64;
    return StreamHistoryItem(std::move(f));
}

Json StreamHistoryItem::toJson() const
{
    Json json = Json::object();
    json["name"] = _f.name.toStdString();
    json["streamId"] = _f.streamId.toStdString();
    json["code"] = _f.code.toStdString();
    json["serverWs"] = _f.serverWs.toStdString();
    json["serverHttp"] = _f.serverHttp.toStdString();
    json["lastConnected"] = _f.lastConnected.toIsoString().toStdString();
    json["connectionMethod"] = _f.connectionMethod.toStdString();
    json["childId"] = textOrNull(_f.childId);
    json["childName"] = textOrNull(_f.childName);
    json["deviceName"] = textOrNull(_f.deviceName);
    if (_f.thumbnailBase64 && !_f.thumbnailBase64->isEmpty())
        json["thumbnailBase64"] = _f.thumbnailBase64->toStdString();
    return json;
}

StreamHistoryItem StreamHistoryItem::fromJson(const Json &o)
{
    using JsonRead::text;
    Fields f;
    f.name = text(o, "name").value_or(QStringLiteral("Velmora"));
    f.streamId = text(o, "streamId").value_or(QString());
    f.code = text(o, "code").value_or(QString());
    f.serverWs = text(o, "serverWs").value_or(QString());
    f.serverHttp = text(o, "serverHttp").value_or(QString());
    const std::optional<QString> lastConnected = text(o, "lastConnected");
    f.lastConnected = lastConnected ? Timestamp::parseOrNow(*lastConnected) : Timestamp::now();
    f.connectionMethod = _parseConnectionMethod(JsonRead::textForm(o, "connectionMethod"));
    f.childId = text(o, "childId");
    f.childName = text(o, "childName");
    f.deviceName = text(o, "deviceName");
    f.thumbnailBase64 = text(o, "thumbnailBase64");
    return StreamHistoryItem(std::move(f));
}

QString StreamHistoryItem::_parseConnectionMethod(const std::optional<QString> &value)
{
    return JsonRead::oneOf(value, { "cloud", "local", "direct", "custom" }, "cloud");
}
