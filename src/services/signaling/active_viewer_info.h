#pragma once

#include <optional>

#include <QString>

#include "models/json_support.h"
#include "models/timestamp.h"

/**
 * One connected viewer as the camera describes it: from a `viewer-joined` message, and in the `viewerDetails`
 * of its status. The fallbacks of fromParts and fromJson match, so a record survives the status round trip.
 */
class ActiveViewerInfo
{
public:
    ActiveViewerInfo() = default;
    ActiveViewerInfo(
        QString clientId, QString name, Timestamp startedAt, QString ipAddress, QString platform, QString deviceType);

    const QString &clientId() const { return _clientId; }
    const QString &name() const { return _name; }
    const Timestamp &startedAt() const { return _startedAt; }
    const QString &ipAddress() const { return _ipAddress; }
    const QString &platform() const { return _platform; }
    const QString &deviceType() const { return _deviceType; }

    static ActiveViewerInfo fromEvent(const Json &event);
    static ActiveViewerInfo fromParts(const QString &clientId, const Json &connection, const Json &metadata,
        const std::optional<Timestamp> &startedAt);
    /// {clientId, name, startedAt, ipAddress, platform, deviceType} in that order.
    Json toJson() const;
    static ActiveViewerInfo fromJson(const Json &map);

    bool operator==(const ActiveViewerInfo &other) const = default;

private:
    QString _clientId;
    QString _name = QStringLiteral("Viewer");
    Timestamp _startedAt;
    QString _ipAddress = QStringLiteral("-");
    QString _platform = QStringLiteral("unknown");
    QString _deviceType = QStringLiteral("Unknown device");
};
