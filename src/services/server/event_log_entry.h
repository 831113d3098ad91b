#pragma once

#include <optional>

#include <QString>

#include "models/json_support.h"
#include "models/timestamp.h"

/**
 * One entry of a stream's activity log, as the API server and a camera's LAN server keep it. `id` is an integer
 * or a text (servers number them differently); `data` is always a JSON object; `createdAt` is the time as the
 * server wrote it (an ISO-8601 text), kept as text so that a time that does not read is shown as it came.
 */
class EventLogEntry
{
public:
    EventLogEntry() = default;
    EventLogEntry(Json id, QString streamId, QString type, Json data, QString createdAt);

    const Json &id() const { return _id; }
    const QString &streamId() const { return _streamId; }
    /// Empty when the entry named none.
    const QString &type() const { return _type; }
    const Json &data() const { return _data; }
    /// Empty when the entry had no time (or one that is not a text).
    const QString &createdAt() const { return _createdAt; }
    /// The time read from createdAt(); none when it is not a date-time.
    std::optional<Timestamp> createdAtTime() const { return Timestamp::parse(_createdAt); }

    /// {id, streamId, type, data, createdAt} in that order.
    Json toJson() const;
    /**
     * Reads each field on its own: a field of another kind than its own reads as absent (an id that is neither an
     * integer nor a text, a "data" that is no object, a "type" that is a list), so that one odd entry of a log
     * neither fails the whole log nor hides the entries around it. A "type" given as a number or a flag reads as
     * its text. Raises JsonTypeError only for a value that is no object.
     */
    static EventLogEntry fromJson(const Json &object);

    bool operator==(const EventLogEntry &other) const = default;

private:
    Json _id;
    QString _streamId;
    QString _type;
    Json _data = Json::object();
    QString _createdAt;
};
