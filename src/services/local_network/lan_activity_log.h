#pragma once

#include <deque>

#include "models/json_support.h"

/**
 * The LAN server's activity log, oldest first, at most kCapacity entries. Each entry is
 * {id, streamId, type, data, createdAt}, the shape of the cloud's event-log entries; ids run from 1 and keep
 * rising after old entries have been dropped. createdAt is the local time without a zone.
 */
class LanActivityLog
{
public:
    static constexpr std::size_t kCapacity = 200;

    /// Appends an entry and returns it; a null `data` becomes an empty map.
    const Json &append(const QString &streamId, const QString &type, Json data = Json::object());
    /// The newest `count` entries, newest first, as a JSON list.
    Json newest(std::size_t count) const;
    const std::deque<Json> &entries() const { return _entries; }

private:
    std::deque<Json> _entries;
    qint64 _nextId = 1;
};
