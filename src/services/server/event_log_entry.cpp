#include "services/server/event_log_entry.h"

EventLogEntry::EventLogEntry(Json id, QString streamId, QString type, Json data, Timestamp createdAt)
    : _id(std::move(id))
    , _streamId(std::move(streamId))
    , _type(std::move(type))
    , _data(data.is_object() ? std::move(data) : Json::object())
    , _createdAt(createdAt)
{
}

Json EventLogEntry::toJson() const
{
    Json json = Json::object();
    json["id"] = _id;
    json["streamId"] = toStdString(_streamId);
    json["type"] = toStdString(_type);
    json["data"] = _data;
    json["createdAt"] = toStdString(_createdAt.toIsoString());
    return json;
}

EventLogEntry EventLogEntry::fromJson(const Json &object)
{
    Json id;
    if (!object.is_object())
        throw JsonTypeError(QStringLiteral("an event-log entry must be a JSON object"));
    if (auto it = object.find("id"); it != object.end() && !it->is_null()) {
        if (!it->is_number_integer() && !it->is_string())
            throw JsonTypeError(QStringLiteral("\"id\" must be an integer or a text"));
        id = *it;
    }
    const Json *data = JsonRead::object(object, "data");
    return EventLogEntry(std::move(id), JsonRead::text(object, "streamId").value_or(QString()),
        JsonRead::text(object, "type").value_or(QString()), data ? *data : Json::object(),
        Timestamp::parseOrNow(JsonRead::text(object, "createdAt").value_or(QString())));
}
