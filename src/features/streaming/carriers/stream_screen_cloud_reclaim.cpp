// Claiming the cloud route again: a relay or API server that restarts has forgotten the stream, and a relay that
// drops the camera's socket no longer carries it; viewers that saved the camera find it again only once the camera
// has allocated its stream and registered as its source once more, as it did at the start.
#include "features/streaming/session/stream_screen_state.h"

#include "core/app_state.h"
#include "features/features_log.h"
#include "platform/future_callbacks.h"
#include "services/server/server_api.h"
#include "services/signaling/signaling_client.h"

namespace {

// The client's own text for a socket that did not open; it has let that socket go.
const QLatin1String kOpeningFailed("WebSocket connection failed: ");

/// The event says that the client's socket is gone: it ended, or it never opened.
bool endsTheSocket(const Json &event)
{
    // A relay's own frame may carry a "type" of any kind; only a text can name the socket's end.
    const auto found = event.find("type");
    const std::string type = found != event.end() && found->is_string() ? found->get<std::string>() : std::string();
    if (type == "closed")
        return true;
    if (type != "error")
        return false;
    const auto message = event.find("message");
    return message != event.end() && message->is_string()
        && QString::fromStdString(message->get<std::string>()).startsWith(kOpeningFailed);
}

} // namespace

void StreamScreenState::_watchCloudCarrier(const SignalingClient *client, const Json &event)
{
    if (!_open || client != _carriers.cloudClient() || _cloudReclaim.carrierDown() || !endsTheSocket(event))
        return;
    _cloudReclaim.setCarrierDown(true);
    qCDebug(lcFeatures).noquote() << "Velmora cloud signalling lost:" << QString::fromStdString(event.dump());
    // The peers stay: their media flows peer to peer, and a viewer the relay announces again gets a fresh offer.
    _scheduleCloudReclaim(true);
}

void StreamScreenState::_cloudCarrierConnected(const std::optional<QString> &allocationError)
{
    if (!_open || _cloudReclaim.carrierDown())
        return; // the socket's loss came first, and the next attempt is already waiting
    _cloudReclaim.connected();
    if (allocationError)
        _scheduleCloudReclaim(false); // the relay carries the stream, but the API server has not allocated it
    else
        _cloudRouteWorks();
}

void StreamScreenState::_cloudRouteWorks()
{
    if (!_cloudRouteError)
        return;
    _cloudRouteError.reset();
    const QString &quality = _connectionQuality.label();
    if (quality == kLocalOnly || quality == _offlineStreamStatusLabel(_activeSettings()))
        _connectionQuality.setLabel(kReady);
    Q_EMIT changed();
}

void StreamScreenState::_scheduleCloudReclaim(bool reconnect)
{
    if (!_open || !_session || !_activeSettings().cloudStreaming())
        return;
    _cloudReclaim.schedule(reconnect);
}

void StreamScreenState::_reclaimCloudRoute(bool reconnect)
{
    const BabyMonitorSettings settings = _activeSettings();
    // Without a client a renewal owns the carrier, and it allocates and registers by itself.
    if (!_open || !_session || !_carriers.cloudClient() || !settings.cloudStreaming())
        return;
    const quint64 generation = _cloudReclaim.begin();
    const Json metadata = _buildSourceMetadata(settings);
    auto claimed = [this, generation, reconnect, metadata](
                       const std::optional<StreamRoute> &route, const std::optional<QString> &allocationError) {
        const SignalingClient *client = _carriers.cloudClient();
        if (!_open || !_cloudReclaim.isCurrent(generation) || !client)
            return;
        const bool moved = route && route->serverWs() && *route->serverWs() != client->serverWs();
        if (route) {
            _session = _makeSession(route);
            Q_EMIT changed();
        }
        if (reconnect || moved || _cloudReclaim.carrierDown()) {
            _reconnectCloudCarrier(metadata, allocationError);
            return;
        }
        if (allocationError)
            _scheduleCloudReclaim(false);
        else
            _cloudRouteWorks();
    };
    // A refusal (not 200) is an answer: the API server is back, and the relay's registration claims the stream.
    const ServerApi api(_appState.serverHttp(), std::chrono::milliseconds(_timing.allocationMs));
    whenSettled(api.allocateStream(metadata, _session->code(), _appState.routingLatitude(),
                    _appState.routingLongitude(), _appState.routingRegion(), _session->streamId()),
        this, [claimed](const std::optional<StreamRoute> &route) { claimed(route, std::nullopt); },
        [claimed](std::exception_ptr error) {
            const QString text = exceptionText(error);
            qCDebug(lcFeatures).noquote() << "Velmora cloud reallocation failed:" << text;
            claimed(std::nullopt, text);
        });
}

void StreamScreenState::_reconnectCloudCarrier(const Json &metadata, const std::optional<QString> &allocationError)
{
    const quint64 generation = _cloudReclaim.current();
    // This attempt does what a waiting one would: it would only replace the client made here.
    _cloudReclaim.dropWaiting();
    _carriers.closeCloudClient(); // a lost socket is let go; one still open (the route moved) says "leave"
    whenSettled(
        _connectCloudClient().connect(_session->code(), metadata, QStringLiteral("source"), _session->streamId()), this,
        [this, generation, allocationError] {
            if (_open && _cloudReclaim.isCurrent(generation))
                _cloudCarrierConnected(allocationError);
        },
        [this, generation](std::exception_ptr error) {
            // Only an address that is not a URI fails here; a later allocation may name a better one.
            if (!_open || !_cloudReclaim.isCurrent(generation))
                return;
            qCDebug(lcFeatures).noquote() << "Velmora cloud reconnect failed:" << exceptionText(error);
            _cloudReclaim.setCarrierDown(true);
            _scheduleCloudReclaim(true);
        });
}
