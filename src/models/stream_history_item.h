#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <QString>

#include "models/json_support.h"
#include "models/stored_text.h"
#include "models/timestamp.h"

/**
 * A saved camera: what a viewer needs to reach one camera again, and what the camera list shows.
 * connectionMethod: "cloud" (cloud relay at serverWs, media peer to peer), "local" (the camera's LAN server, still
 * frames at serverHttp), "direct" (that LAN server over the camera's hotspot) or "custom" (a custom media server's
 * playback page at serverHttp; serverWs empty).
 */
class StreamHistoryItem
{
public:
    struct Fields
    {
        QString name {};
        QString streamId {};
        QString code {};
        QString serverWs {};
        QString serverHttp {};
        Timestamp lastConnected {};
        QString connectionMethod = QStringLiteral("cloud");
        std::optional<QString> childId {};
        std::optional<QString> childName {};
        std::optional<QString> deviceName {};
        std::optional<QString> thumbnailBase64 {}; ///< the camera's last picture, Base64 PNG

        bool operator==(const Fields &other) const = default;
    };

    struct Changes
    {
        std::optional<QString> code {};
        std::optional<Timestamp> lastConnected {};
        std::optional<QString> name {};
        std::optional<QString> thumbnailBase64 {};
    };

    explicit StreamHistoryItem(Fields fields, StoredText stored = {})
        : _f(std::move(fields))
        , _stored(std::move(stored))
    {
    }

    const QString &name() const { return _f.name; }
    const QString &streamId() const { return _f.streamId; }
    const QString &code() const { return _f.code; }
    const QString &serverWs() const { return _f.serverWs; }
    const QString &serverHttp() const { return _f.serverHttp; }
    const Timestamp &lastConnected() const { return _f.lastConnected; }
    const QString &connectionMethod() const { return _f.connectionMethod; }
    const std::optional<QString> &childId() const { return _f.childId; }
    const std::optional<QString> &childName() const { return _f.childName; }
    const std::optional<QString> &deviceName() const { return _f.deviceName; }
    const std::optional<QString> &thumbnailBase64() const { return _f.thumbnailBase64; }

    StreamHistoryItem copyWith(const Changes &changes) const;

    /// Every key but the thumbnail always written (a missing optional as null); the thumbnail only when non-empty.
    Json toJson() const;
    /// Strict texts; absent name gives "Velmora", absent or unparsable lastConnected the current local time.
    static StreamHistoryItem fromJson(const Json &object);
    /// As fromJson for a saved camera read from the store, `stored` being its text: a lastConnected that is not a
    /// time, or a connection method this version does not know, raises JsonTypeError instead.
    static StreamHistoryItem fromStored(const Json &object, StoredText stored);
    /// This item as the new version of `previous`, the same camera saved before: without a stored text of its own it
    /// takes `previous`'s, as changed, so that the members this version does not read stay with the camera.
    StreamHistoryItem replacing(const StreamHistoryItem &previous) const;
    /// The stored text (none for a new item); a copy with other fields is a changed one.
    const StoredText &stored() const { return _stored; }
    /// The members fromJson reads: the others of a stored item are carried over when it is written anew.
    static std::span<const std::string_view> storedFields();

    bool operator==(const StreamHistoryItem &other) const = default;

private:
    static QString _parseConnectionMethod(const std::optional<QString> &value);

    Fields _f;
    StoredText _stored;
};
