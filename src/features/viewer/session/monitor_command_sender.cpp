/*
 * Builds a command's two JSON forms and sends them by separate routes, the signalling message
 * first and then the server's log event. Neither result is read back, so Outcome::Sent means only
 * that the command was handed on, even when there was no signalling client to take it.
 */
#include "features/viewer/session/monitor_command_sender.h"

#include "features/features_log.h"
#include "services/server/server_api.h"
#include "services/signaling/signaling_client.h"

namespace {

bool hasOptions(const Json &options)
{
    // A null, an array or a plain value counts as no options too, so both JSON forms leave the key
    // out.
    return options.is_object() && !options.empty();
}

} // namespace

// The item is kept by reference and read at each send, so it must outlive this sender.
MonitorCommandSender::MonitorCommandSender(
    const StreamHistoryItem &item, QString viewerClientId, std::chrono::milliseconds eventDeadline)
    : _item(item)
    , _viewerClientId(std::move(viewerClientId))
    , _eventDeadline(eventDeadline)
{
}

MonitorCommandSender::Outcome MonitorCommandSender::send(
    SignalingClient *signaling, const QString &command, const Json &options) const
{
    // The screen answers this outcome with its media-only dialog.
    if (_item.connectionMethod() == QLatin1String("custom"))
        return Outcome::CustomMediaOnly;
    if (signaling)
        signaling->send(message(command, options));
    // Not waited for: its result, failure or time-out changes nothing here.
    const ServerApi api(_item.serverHttp(), _eventDeadline);
    (void)api.logEvent(_item.code(), eventData(command, options, _viewerClientId), _item.streamId(),
        QStringLiteral("monitor_command"));
    qCDebug(lcFeatures).noquote() << "viewer monitor command" << command;
    return Outcome::Sent;
}

Json MonitorCommandSender::message(const QString &command, const Json &options)
{
    Json message = Json::object();
    message["type"] = "monitor-command";
    message["command"] = toStdString(command);
    if (hasOptions(options))
        message["options"] = options;
    return message;
}

Json MonitorCommandSender::eventData(const QString &command, const Json &options, const QString &viewerClientId)
{
    Json data = Json::object();
    data["command"] = toStdString(command);
    if (hasOptions(options))
        data["options"] = options;
    data["viewerClientId"] = toStdString(viewerClientId);
    return data;
}
