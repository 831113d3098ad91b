#include "features/streaming/session/stream_screen_state.h"

#include <QPromise>

#include "core/app_state.h"
#include "platform/future_callbacks.h"
#include "services/server/server_api.h"
#include "services/signaling/signaling_client.h"

void StreamScreenState::_sendStatus(bool refreshBattery)
{
    if (!_open)
        return;
    // The levels come first: the viewers' statistics and the picture comparison, which the status shares with the
    // monitoring step.
    _monitor.sampleStatusLevels(
        [this, refreshBattery](double soundLevel) { _sendStatusWithLevels(refreshBattery, soundLevel); });
}

void StreamScreenState::_sendStatusWithLevels(bool refreshBattery, double soundLevel)
{
    if (_open)
        _sendSignal(_statusBuilder.build(soundLevel, refreshBattery).toJson());
}

QList<LullabyTrack> StreamScreenState::_lullabies() const
{
    return _appState.lullabies();
}

QFuture<void> StreamScreenState::_logBabyEventWithData(const QString &type, const Json &data)
{
    if (!_session)
        return QtFuture::makeReadyFuture();
    if (_signalingClient) {
        // With a cloud client the event travels to every viewer as a message, even while its socket is down.
        Json event = Json::object();
        event["type"] = "baby-event";
        event["eventType"] = type.toStdString();
        event["data"] = data;
        _sendSignal(event);
        return QtFuture::makeReadyFuture();
    }
    Json posted = Json::object();
    posted["sourceClientId"] = _clientId.toStdString();
    if (data.is_object()) {
        for (const auto &[key, value] : data.items())
            posted[key] = value;
    }
    // The session's server is the API server (or the app's own address); never the camera's own LAN server.
    const ServerApi api(_session->serverHttp());
    auto delivered = std::make_shared<QPromise<void>>();
    delivered->start();
    // A lost event must not hold up or fail its caller beyond the post itself.
    whenSettled(
        api.logEvent(_session->code(), posted, _session->streamId(), type), this, [delivered] { delivered->finish(); },
        [delivered](std::exception_ptr) { delivered->finish(); });
    return delivered->future();
}
