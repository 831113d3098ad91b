/*
 * Dispatches signalling messages by their "type" to the handlers given at construction. Joining,
 * answers, candidates and leaving are passed on without an admission check, while the remaining
 * known types go through _routeFromViewer(), which asks for one.
 */
#include "features/streaming/carriers/station_signal_router.h"

namespace {

QString textOrEmpty(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

} // namespace

void StationSignalRouter::route(const Json &message) const
{
    if (!_handlers.open() || !message.is_object())
        return;
    // The handlers run inside the try as well: a JsonTypeError one of them throws ends here,
    // though what it did before stays done. Other exceptions reach the caller.
    try {
        const QString type = textOrEmpty(JsonRead::text(message, "type"));
        if (type == QLatin1String("viewer-joined")) {
            _handlers.joined(message);
        } else if (type == QLatin1String("answer")) {
            _handlers.answer(message);
        } else if (type == QLatin1String("candidate")) {
            _handlers.candidate(message);
        } else if (type == QLatin1String("viewer-left")) {
            if (const auto clientId = JsonRead::text(message, "clientId"))
                _handlers.left(*clientId);
        } else {
            _routeFromViewer(type, message);
        }
    } catch (const JsonTypeError &) {
        // A field of another type than expected: the message is dropped.
    }
}

void StationSignalRouter::_routeFromViewer(const QString &type, const Json &message) const
{
    const QString from = textOrEmpty(JsonRead::text(message, "from"));
    // Called only after the fields are read, so a malformed message is dropped before admission is
    // asked. An empty sender is refused without asking.
    auto admitted = [&] { return !from.isEmpty() && _handlers.admitted(from); };
    if (type == QLatin1String("monitor-command")) {
        const QString command = textOrEmpty(JsonRead::text(message, "command"));
        const auto options = message.find("options");
        // Unlike the text fields, options of another type do not drop the message: a number here
        // becomes an empty object.
        const Json optionMap = options != message.end() && options->is_object() ? *options : Json::object();
        if (admitted())
            _handlers.command(command, optionMap);
    } else if (type == QLatin1String("talk-state")) {
        const bool active = JsonRead::boolean(message, "active").value_or(false);
        if (admitted())
            _handlers.talkState(from, active);
    } else if (type == QLatin1String("viewer-media-preference")) {
        // Without the field the video counts as wanted, whereas a missing "active" above counts as
        // not talking.
        const bool videoEnabled = JsonRead::boolean(message, "videoEnabled").value_or(true);
        if (admitted())
            _handlers.videoPreference(from, videoEnabled);
    }
}
