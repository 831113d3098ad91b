#pragma once

#include <chrono>

#include <QString>

#include "models/json_support.h"
#include "models/stream_history_item.h"

class SignalingClient;

/**
 * The one way a viewer's command leaves for the camera: a "monitor-command" message on the signalling client and,
 * not waited for, a "monitor_command" event in the activity log of the saved camera's server (the API server for
 * a cloud camera, the camera's LAN server for a local or direct one). The camera answers only through its next
 * status. A custom media server's camera takes no commands: nothing is sent or logged.
 *
 * The event's request runs on after the screen has closed; nothing of the screen is touched by its answer.
 */
class MonitorCommandSender
{
public:
    enum class Outcome { Sent, CustomMediaOnly };

    MonitorCommandSender(const StreamHistoryItem &item, QString viewerClientId,
        std::chrono::milliseconds eventDeadline = std::chrono::milliseconds(8000));

    void setEventDeadline(std::chrono::milliseconds deadline) { _eventDeadline = deadline; }

    /// `signaling` may be null (not made yet): the event is still logged.
    Outcome send(SignalingClient *signaling, const QString &command, const Json &options = Json::object()) const;

    /// {"type": "monitor-command", "command", "options"}; "options" only when not empty.
    static Json message(const QString &command, const Json &options);
    /// {"command", "options", "viewerClientId"}; "options" only when not empty.
    static Json eventData(const QString &command, const Json &options, const QString &viewerClientId);

private:
    const StreamHistoryItem &_item;
    QString _viewerClientId;
    std::chrono::milliseconds _eventDeadline;
};
