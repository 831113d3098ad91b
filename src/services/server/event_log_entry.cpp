/*
 * Converts event-log entries to and from JSON, leniently when reading. Small helpers look up each
 * field and turn a missing, null or wrongly typed value into a null pointer or an empty text, and
 * the constructor then assembles the entry. Writing puts out all five keys even when they are
 * empty, so an entry without an id is written with a null one.
 */
#include "services/server/event_log_entry.h"

namespace {

// The result points into `object` and is valid only while that lives unchanged. A JSON null counts
// as absent, which spares the callers a separate check.
const Json *present(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

QString textAt(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

// A text as it is, a number or a flag as its JSON text; a list or an object says nothing readable.
QString scalarTextAt(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    return value && !value->is_structured() ? jsonToText(*value) : QString();
}

} // namespace

// Data of another kind than an object, null included, is replaced by an empty object, which keeps
// the class's promise about data().
EventLogEntry::EventLogEntry(Json id, QString streamId, QString type, Json data, QString createdAt)
    : _id(std::move(id))
    , _streamId(std::move(streamId))
    , _type(std::move(type))
    , _data(data.is_object() ? std::move(data) : Json::object())
    , _createdAt(std::move(createdAt))
{
}

Json EventLogEntry::toJson() const
{
    Json json = Json::object();
    json["id"] = _id;
    json["streamId"] = toStdString(_streamId);
    json["type"] = toStdString(_type);
    json["data"] = _data;
    json["createdAt"] = toStdString(_createdAt);
    return json;
}

EventLogEntry EventLogEntry::fromJson(const Json &object)
{
    if (!object.is_object())
        throw JsonTypeError(QStringLiteral("an event-log entry must be a JSON object"));
    // Stays JSON null unless a usable id is found: 7 and "a7" are kept with their own kind, 1.5 is
    // dropped.
    Json id;
    if (const Json *value = present(object, "id"); value && (value->is_number_integer() || value->is_string()))
        id = *value;
    const Json *data = present(object, "data");
    return EventLogEntry(std::move(id), textAt(object, "streamId"), scalarTextAt(object, "type"),
        data && data->is_object() ? *data : Json::object(), textAt(object, "createdAt"));
}
