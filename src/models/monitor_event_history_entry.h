#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <QString>

#include "models/json_support.h"
#include "models/stored_text.h"
#include "models/timestamp.h"

/**
 * One sound or motion alert recorded by this installation, as camera or as viewer. The record keeps its values as
 * given; AppState keeps score and threshold in 0..1 and the type to "sound" or "motion" when it adds an entry.
 */
class MonitorEventHistoryEntry
{
public:
    struct Fields
    {
        QString id {};
        QString streamId {};
        QString role = QStringLiteral("viewer"); ///< "camera" or "viewer"
        QString type = QStringLiteral("sound"); ///< "sound" or "motion"
        Timestamp createdAt {};
        double score = 0.0; ///< the measured level, 0..1
        double threshold = 0.0; ///< what it was compared with, 0..1
        std::optional<QString> childId {};
        std::optional<QString> childName {};
        std::optional<QString> streamName {};

        bool operator==(const Fields &other) const = default;
    };

    explicit MonitorEventHistoryEntry(Fields fields, StoredText stored = {})
        : _f(std::move(fields))
        , _stored(std::move(stored))
    {
    }

    const QString &id() const { return _f.id; }
    const QString &streamId() const { return _f.streamId; }
    const QString &role() const { return _f.role; }
    const QString &type() const { return _f.type; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    double score() const { return _f.score; }
    double threshold() const { return _f.threshold; }
    const std::optional<QString> &childId() const { return _f.childId; }
    const std::optional<QString> &childName() const { return _f.childName; }
    const std::optional<QString> &streamName() const { return _f.streamName; }

    bool isSound() const { return _f.type == QLatin1String("sound"); }
    bool isMotion() const { return _f.type == QLatin1String("motion"); }

    /// All ten keys, always (a missing optional as null).
    Json toJson() const;
    /// Strict texts and numbers; role and type are not checked against their allowed values. A creation time that
    /// is missing or not a time raises JsonTypeError. `stored` is the text read.
    static MonitorEventHistoryEntry fromJson(const Json &object, StoredText stored = {});
    /// The stored text the event was read from (none for a new one).
    const StoredText &stored() const { return _stored; }
    /// The members fromJson reads: the others of a stored event are carried over when it is written anew.
    static std::span<const std::string_view> storedFields();

    bool operator==(const MonitorEventHistoryEntry &other) const = default;

private:
    Fields _f;
    StoredText _stored;
};
