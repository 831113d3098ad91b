/*
 * Keeps the newest kCapacity entries in order, each with a rising id.
 */
#include "services/local_network/lan_activity_log.h"

#include "models/timestamp.h"

const Json &LanActivityLog::append(const QString &streamId, const QString &type, Json data)
{
    Json entry = Json::object();
    entry["id"] = _nextId++;
    entry["streamId"] = toStdString(streamId);
    entry["type"] = toStdString(type);
    entry["data"] = data.is_null() ? Json::object() : std::move(data);
    entry["createdAt"] = toStdString(Timestamp::now().toIsoString());
    _entries.push_back(std::move(entry));
    // Dropping the oldest entry leaves _nextId alone, so ids keep counting up after the log is
    // full.
    while (_entries.size() > kCapacity)
        _entries.pop_front();
    return _entries.back();
}

Json LanActivityLog::newest(std::size_t count) const
{
    Json list = Json::array();
    // With ids 1 to 5 held and a count of 2, this gives 5, then 4.
    for (auto it = _entries.rbegin(); it != _entries.rend() && list.size() < count; ++it)
        list.push_back(*it);
    return list;
}
