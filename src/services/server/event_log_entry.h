#pragma once

#include <QString>

#include "models/json_support.h"
#include "models/timestamp.h"

/**
 * One entry of a stream's activity log, as the API server and a camera's LAN server keep it. `id` is an integer
 * or a text (servers number them differently); `data` is always a JSON object.
 */
class EventLogEntry
{
public:
    EventLogEntry() = default;
    EventLogEntry(Json id, QString streamId, QString type, Json data, Timestamp createdAt);

    const Json &id() const { return _id; }
    const QString &streamId() const { return _streamId; }
    const QString &type() const { return _type; }
    const Json &data() const { return _data; }
    const Timestamp &createdAt() const { return _createdAt; }

    /// {id, streamId, type, data, createdAt} in that order.
    Json toJson() const;
    /// Strict reading; an absent or unparsable `createdAt` reads as now.
    static EventLogEntry fromJson(const Json &object);

    bool operator==(const EventLogEntry &other) const = default;

private:
    Json _id;
    QString _streamId;
    QString _type;
    Json _data = Json::object();
    Timestamp _createdAt;
};
