#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QString>

#include "models/json_support.h"
#include "models/timestamp.h"

/**
 * The stand-in's memory of streams: each stream's pairing code (claimed by the first allocation or source
 * registration), the camera's metadata, its activity log and the watch tokens issued for it. Nothing is
 * written to disk; a restart forgets everything, and cameras claim their streams again when they reconnect.
 */
class StreamRegistry
{
public:
    static constexpr int kMaxStreams = 10000;
    static constexpr int kMaxEventsKept = 200;
    static constexpr int kMaxEventsAnswered = 100;
    static constexpr int kMaxTokensPerStream = 32;
    static constexpr qint64 kWatchTokenLifetimeSeconds = 24 * 60 * 60;

    enum class Claim { Accepted, WrongCode, Full };

    /// A camera (allocation or source registration) claims `streamId` with its pairing code; a stream already
    /// claimed accepts only the same code. The camera's metadata replaces what was kept.
    Claim claim(const QString &streamId, const QString &code, const Json &metadata);
    /// The owner's pairing code only: allocation, source registration, watch tokens.
    bool admitsOwner(const QString &streamId, const QString &code) const;
    /// The pairing code or a live watch token: route lookups, the activity log, viewer registration.
    bool admitsViewer(const QString &streamId, const QString &codeOrToken) const;

    Json metadata(const QString &streamId) const;
    /// Appends an entry {id, streamId, type, data, createdAt}; the oldest go beyond kMaxEventsKept.
    Json appendEvent(const QString &streamId, const QString &type, const Json &data);
    /// Newest first, at most kMaxEventsAnswered.
    Json events(const QString &streamId) const;
    /// A new token and its expiry (UTC).
    std::pair<QString, Timestamp> issueWatchToken(const QString &streamId);

    /// Stream ids are UUIDs in practice; anything that could not sit in a path segment is refused.
    static bool isValidStreamId(const QString &streamId);

private:
    struct Stream
    {
        QString code;
        Json metadata = Json::object();
        QList<Json> events; // newest first
        qint64 nextEventId = 1;
        QList<std::pair<QString, Timestamp>> tokens;
    };

    QHash<QString, Stream> _streams;
};
