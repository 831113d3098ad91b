/*
 * Reads and writes alert history entries as JSON. Reading is strict about types, yet gives
 * defaults for absent members, except for the creation time. Writing emits the same set of keys
 * for each entry, with null for an optional that has no value.
 */
#include "models/monitor_event_history_entry.h"

namespace {

Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}


} // namespace

std::span<const std::string_view> MonitorEventHistoryEntry::storedFields()
{
    static constexpr std::string_view kFields[] = {"id", "streamId", "role", "type", "createdAt", "score", "threshold", "childId", "childName", "streamName"};
    return kFields;
}

Json MonitorEventHistoryEntry::toJson() const
{
    Json json = Json::object();
    json["id"] = _f.id.toStdString();
    json["streamId"] = _f.streamId.toStdString();
    json["role"] = _f.role.toStdString();
    json["type"] = _f.type.toStdString();
    json["createdAt"] = _f.createdAt.toIsoString().toStdString();
    json["score"] = _f.score;
    json["threshold"] = _f.threshold;
    json["childId"] = textOrNull(_f.childId);
    json["childName"] = textOrNull(_f.childName);
    json["streamName"] = textOrNull(_f.streamName);
    return json;
}

MonitorEventHistoryEntry MonitorEventHistoryEntry::fromJson(const Json &o, StoredText stored)
{
    using namespace JsonRead;
    // Supplies the role and type defaults, so an entry without them reads as "viewer" and "sound",
    // in step with the initialisers in Fields.
    const Fields d;
    Fields f;
    f.id = text(o, "id").value_or(QString());
    f.streamId = text(o, "streamId").value_or(QString());
    f.role = text(o, "role").value_or(d.role);
    f.type = text(o, "type").value_or(d.type);
    const std::optional<QString> createdAt = text(o, "createdAt");
    // An absent, null or unparsable time all end as an empty optional here, so the one check below
    // refuses the three cases alike.
    const std::optional<Timestamp> created = createdAt ? Timestamp::parse(*createdAt) : std::nullopt;
    if (!created)
        throw JsonTypeError(QStringLiteral("an alert needs the time it was raised"));
    f.createdAt = *created;
    f.score = number(o, "score").value_or(0.0);
    f.threshold = number(o, "threshold").value_or(0.0);
    f.childId = text(o, "childId");
    f.childName = text(o, "childName");
    f.streamName = text(o, "streamName");
    return MonitorEventHistoryEntry(std::move(f), std::move(stored));
}
