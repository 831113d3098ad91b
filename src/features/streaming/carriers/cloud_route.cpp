#include "features/streaming/carriers/cloud_route.h"

#include <memory>

#include <QPromise>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/carriers/station_carriers.h"
#include "features/streaming/status/connection_quality.h"
#include "models/baby_monitor_settings.h"
#include "platform/future_callbacks.h"
#include "services/server/server_api.h"
#include "services/signaling/signaling_client.h"
#include "services/streaming/connection_labels.h"

namespace {

const QString kSourceRole = QStringLiteral("source");

// The client's own text for a socket that did not open; it has let that socket go.
const QLatin1String kOpeningFailed("WebSocket connection failed: ");

} // namespace

CloudRoute::CloudRoute(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
    connect(&_context.carriers, &StationCarriers::cloudEventReceived, this, &CloudRoute::_watchCarrier);
}

void CloudRoute::setTiming(const Timing &timing)
{
    _allocationMs = timing.allocationMs;
    _reclaim.setBackoff(timing.reclaimFirstMs, timing.reclaimLimitMs);
}

QString CloudRoute::offlineLabel(const BabyMonitorSettings &settings) const
{
    const bool onlyCustom = settings.customStreamingServerEnabled() && settings.customStreamingServerStreaming()
        && !settings.cloudStreaming() && !settings.localNetworkStreaming() && !settings.directConnectionStreaming();
    return onlyCustom ? _context.text(QStringLiteral("customStreamingServer")) : kLocalOnly;
}

bool CloudRoute::endsTheSocket(const Json &event)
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

void CloudRoute::allocateAtStart(const Json &metadata, const BabyMonitorSettings &settings,
    std::function<void(const std::optional<StreamRoute> &route)> answered)
{
    const AppState &app = _context.appState;
    const ServerApi api(app.serverHttp(), std::chrono::milliseconds(_allocationMs));
    whenSettled(
        api.allocateStream(metadata, app.sourcePairingCode(), app.routingLatitude(), app.routingLongitude(),
            app.routingRegion(), app.sourceStreamId()),
        this,
        // A refusal (not 200) gives no route and keeps the label: the app's own addresses serve the stream.
        [answered](const std::optional<StreamRoute> &route) { answered(route); },
        [this, settings, answered](std::exception_ptr error) {
            if (_context.open()) {
                const QString text = exceptionText(error);
                qCDebug(lcFeatures).noquote() << "Velmora stream allocation failed:" << text;
                _setError(text, settings);
            }
            answered(std::nullopt);
        });
}

void CloudRoute::takeStartRoute(const std::optional<StreamRoute> &route)
{
    const AppState &app = _context.appState;
    _session = _sessionOn(route, app.sourceStreamId(), app.sourcePairingCode());
    Q_EMIT changed();
}

bool CloudRoute::registerAtStart(const Json &metadata, const BabyMonitorSettings &settings, std::function<void()> settled)
{
    QFuture<void> connecting;
    try {
        connecting = _newClient().connect(_session->code(), metadata, kSourceRole, _session->streamId());
    } catch (const std::exception &e) {
        qCDebug(lcFeatures).noquote() << "Velmora signaling connect failed:" << e.what();
        _setError(QString::fromUtf8(e.what()), settings);
        return false;
    }
    // An unreachable relay is not an error here: the client reports it as an event, which leaves the label alone.
    whenSettled(
        connecting, this,
        [this, settled] {
            if (_context.open())
                _carrierConnected(_error);
            settled();
        },
        [this, settings, settled](std::exception_ptr error) {
            if (_context.open()) {
                const QString text = exceptionText(error);
                qCDebug(lcFeatures).noquote() << "Velmora signaling connect failed:" << text;
                _setError(text, settings);
            }
            settled();
        });
    return true;
}

QFuture<void> CloudRoute::renew(const BabyMonitorSettings &settings)
{
    if (!_session)
        return QtFuture::makeReadyFuture();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const Json metadata = _context.metadata(settings);
    _context.quality.setLabel(ConnectionLabels::kConnecting);
    Q_EMIT changed();

    const AppState &app = _context.appState;
    const ServerApi api(app.serverHttp(), std::chrono::milliseconds(_allocationMs));
    const StreamSession previous = *_session;
    auto failed = [this, done, settings](const QString &message) {
        qCDebug(lcFeatures).noquote() << "Velmora cloud reconnect failed:" << message;
        _setError(message, settings);
        Q_EMIT renewalFailed(message);
        Q_EMIT changed();
        done->finish();
    };
    // `allocationError`: the allocation failed; the client still connects on the app's own addresses, but the camera
    // has no cloud route to offer, as after a start whose allocation failed.
    auto renewOn = [this, done, metadata, settings, previous, failed](
                       const std::optional<StreamRoute> &route, const std::optional<QString> &allocationError) {
        if (!_context.open()) {
            done->finish();
            return;
        }
        _session = _sessionOn(route, previous.streamId(), previous.code());
        try {
            QFuture<void> connecting
                = _newClient().connect(_session->code(), metadata, kSourceRole, _session->streamId());
            whenSettled(
                connecting, this,
                [this, done, settings, allocationError] {
                    if (!_context.open()) {
                        done->finish();
                        return;
                    }
                    _setError(allocationError, settings);
                    _carrierConnected(allocationError);
                    Q_EMIT renewed();
                    Q_EMIT changed();
                    done->finish();
                },
                [failed](std::exception_ptr error) { failed(exceptionText(error)); });
        } catch (const std::exception &e) {
            failed(QString::fromUtf8(e.what()));
        }
    };
    whenSettled(api.allocateStream(metadata, previous.code(), app.routingLatitude(), app.routingLongitude(),
                    app.routingRegion(), previous.streamId()),
        this, [renewOn](const std::optional<StreamRoute> &route) { renewOn(route, std::nullopt); },
        [renewOn](std::exception_ptr error) {
            const QString text = exceptionText(error);
            qCDebug(lcFeatures).noquote() << "Velmora cloud reallocation failed:" << text;
            renewOn(std::nullopt, text);
        });
    return done->future();
}

void CloudRoute::stop()
{
    _reclaim.cancel();
    _reclaim.reset();
    _context.carriers.closeCloudClient(); // says "leave"
}

StreamSession CloudRoute::_sessionOn(
    const std::optional<StreamRoute> &route, const QString &streamId, const QString &code) const
{
    const AppState &app = _context.appState;
    StreamSession::Fields fields;
    fields.streamId = streamId;
    fields.code = code;
    fields.serverHttp = route && route->serverHttp() ? *route->serverHttp() : app.serverHttp();
    fields.serverWs = route && route->serverWs() ? *route->serverWs() : app.serverWs();
    if (route)
        fields.routerHttp = app.serverHttp();
    const ChildProfile &child = app.currentChild();
    fields.childId = child.id();
    fields.childName = child.name();
    return StreamSession(fields);
}

void CloudRoute::_setError(const std::optional<QString> &error, const BabyMonitorSettings &settings)
{
    _error = error;
    _context.quality.setLabel(error ? offlineLabel(settings) : kReady);
}

SignalingClient &CloudRoute::_newClient()
{
    SignalingClient &client = _context.carriers.makeCloudClient(_session->serverWs());
    _reclaim.setCarrierDown(false);
    return client;
}

// A relay or API server that restarts has forgotten the stream, and a relay that drops the camera's socket no longer
// carries it; viewers that saved the camera find it again only once the camera has allocated its stream and
// registered as its source once more, as it did at the start.
void CloudRoute::_watchCarrier(const SignalingClient *client, const Json &event)
{
    if (!_context.open() || client != _context.carriers.cloudClient() || _reclaim.carrierDown()
        || !endsTheSocket(event))
        return;
    _reclaim.setCarrierDown(true);
    qCDebug(lcFeatures).noquote() << "Velmora cloud signalling lost:" << QString::fromStdString(event.dump());
    // The peers stay: their media flows peer to peer, and a viewer the relay announces again gets a fresh offer.
    _scheduleReclaim(true);
}

void CloudRoute::_carrierConnected(const std::optional<QString> &allocationError)
{
    if (!_context.open() || _reclaim.carrierDown())
        return; // the socket's loss came first, and the next attempt is already waiting
    _reclaim.connected();
    if (allocationError)
        _scheduleReclaim(false); // the relay carries the stream, but the API server has not allocated it
    else
        _works();
}

void CloudRoute::_works()
{
    if (!_error)
        return;
    _error.reset();
    const QString &quality = _context.quality.label();
    if (quality == kLocalOnly || quality == offlineLabel(_context.settings()))
        _context.quality.setLabel(kReady);
    Q_EMIT changed();
}

void CloudRoute::_scheduleReclaim(bool reconnect)
{
    if (!_context.open() || !_session || !_context.settings().cloudStreaming())
        return;
    _reclaim.schedule(reconnect);
}

void CloudRoute::_claimAgain(bool reconnect)
{
    const BabyMonitorSettings settings = _context.settings();
    // Without a client a renewal owns the carrier, and it allocates and registers by itself.
    if (!_context.open() || !_session || !_context.carriers.cloudClient() || !settings.cloudStreaming())
        return;
    const quint64 generation = _reclaim.begin();
    const Json metadata = _context.metadata(settings);
    auto claimed = [this, generation, reconnect, metadata](
                       const std::optional<StreamRoute> &route, const std::optional<QString> &allocationError) {
        const SignalingClient *client = _context.carriers.cloudClient();
        if (!_context.open() || !_reclaim.isCurrent(generation) || !client)
            return;
        const bool moved = route && route->serverWs() && *route->serverWs() != client->serverWs();
        if (route) {
            const AppState &app = _context.appState;
            _session = _sessionOn(route, app.sourceStreamId(), app.sourcePairingCode());
            Q_EMIT changed();
        }
        if (reconnect || moved || _reclaim.carrierDown()) {
            _reconnect(metadata, allocationError);
            return;
        }
        if (allocationError)
            _scheduleReclaim(false);
        else
            _works();
    };
    // A refusal (not 200) is an answer: the API server is back, and the relay's registration claims the stream.
    const AppState &app = _context.appState;
    const ServerApi api(app.serverHttp(), std::chrono::milliseconds(_allocationMs));
    whenSettled(api.allocateStream(metadata, _session->code(), app.routingLatitude(), app.routingLongitude(),
                    app.routingRegion(), _session->streamId()),
        this, [claimed](const std::optional<StreamRoute> &route) { claimed(route, std::nullopt); },
        [claimed](std::exception_ptr error) {
            const QString text = exceptionText(error);
            qCDebug(lcFeatures).noquote() << "Velmora cloud reallocation failed:" << text;
            claimed(std::nullopt, text);
        });
}

void CloudRoute::_reconnect(const Json &metadata, const std::optional<QString> &allocationError)
{
    const quint64 generation = _reclaim.current();
    // This attempt does what a waiting one would: it would only replace the client made here.
    _reclaim.dropWaiting();
    _context.carriers.closeCloudClient(); // a lost socket is let go; one still open (the route moved) says "leave"
    whenSettled(_newClient().connect(_session->code(), metadata, kSourceRole, _session->streamId()), this,
        [this, generation, allocationError] {
            if (_context.open() && _reclaim.isCurrent(generation))
                _carrierConnected(allocationError);
        },
        [this, generation](std::exception_ptr error) {
            // Only an address that is not a URI fails here; a later allocation may name a better one.
            if (!_context.open() || !_reclaim.isCurrent(generation))
                return;
            qCDebug(lcFeatures).noquote() << "Velmora cloud reconnect failed:" << exceptionText(error);
            _reclaim.setCarrierDown(true);
            _scheduleReclaim(true);
        });
}
