/*
 * Reads, copies and writes the saved camera connections. There are two ways in: fromJson replaces
 * an unknown connection method or a bad time with a default, while fromStored refuses those values
 * first and then delegates to fromJson. Copies and replacements carry the stored text along,
 * marked as changed when its values no longer match, so that members not read here can survive a
 * rewrite.
 */
#include "models/stream_history_item.h"

namespace {

Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}


} // namespace

std::span<const std::string_view> StreamHistoryItem::storedFields()
{
    // "thumbnailBase64" matters most here, as toJson may omit it: unlisted, an old stored
    // thumbnail would return after being emptied.
    static constexpr std::string_view kFields[] = {"name", "streamId", "code", "serverWs", "serverHttp", "lastConnected", "childId", "childName", "deviceName", "thumbnailBase64", "connectionMethod"};
    return kFields;
}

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
    // The code is kept in the secure store, never in the stored text: a new code leaves that text as it is.
    Fields withOldCode = f;
    // With the old code put back, the comparison sees only the other fields: a change of code
    // alone keeps the stored text unchanged, while a new name or lastConnected marks it changed.
    withOldCode.code = _f.code;
    const bool same = withOldCode == _f;
    return StreamHistoryItem(std::move(f), same ? _stored : _stored.changed());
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
    // An empty thumbnail is left out just like an absent one, whereas the absent child and device
    // texts above are written as null.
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
    // Read through textForm, so a value of another type does not raise: the number 5 becomes "5",
    // matches no allowed method and gives "cloud".
    f.connectionMethod = _parseConnectionMethod(JsonRead::textForm(o, "connectionMethod"));
    f.childId = text(o, "childId");
    f.childName = text(o, "childName");
    f.deviceName = text(o, "deviceName");
    f.thumbnailBase64 = text(o, "thumbnailBase64");
    return StreamHistoryItem(std::move(f));
}

StreamHistoryItem StreamHistoryItem::replacing(const StreamHistoryItem &previous) const
{
    StreamHistoryItem item = *this;
    // An item that has its own stored text keeps it. Otherwise it takes over the previous item's
    // text, marked as changed because the values may differ, which leaves that text usable only as
    // a source of unread members.
    if (!item._stored.present())
        item._stored = previous._stored.changed();
    return item;
}

StreamHistoryItem StreamHistoryItem::fromStored(const Json &o, StoredText stored)
{
    // One stored without the time (as older versions could) is shown as connected now; its text stays as stored.
    const std::optional<QString> lastConnected = JsonRead::text(o, "lastConnected");
    if (lastConnected && !Timestamp::parse(*lastConnected))
        throw JsonTypeError(QStringLiteral("a saved camera's last connection is not a time"));
    const std::optional<QString> method = JsonRead::textForm(o, "connectionMethod");
    // A method that parsing would alter is unknown: "other" parses to "cloud", differs and raises,
    // while "local" comes back the same and passes. An absent method skips the check and later
    // reads as "cloud".
    if (method && _parseConnectionMethod(method) != *method)
        throw JsonTypeError(QStringLiteral("a saved camera's connection method is not one this version knows"));
    // The checks above have to come first, since fromJson would silently turn a bad time into the
    // current one and an unknown method into "cloud".
    StreamHistoryItem item = fromJson(o);
    item._stored = std::move(stored);
    return item;
}

QString StreamHistoryItem::_parseConnectionMethod(const std::optional<QString> &value)
{
    return JsonRead::oneOf(value, { "cloud", "local", "direct", "custom" }, "cloud");
}
