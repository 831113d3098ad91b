/*
 * Sends the camera's outgoing messages over the cloud relay and the LAN server, and merges what
 * both receive into one signal. The LAN server, beacon, hotspot and WHIP publisher are made once
 * in the constructor and then started and stopped in place. The relay client is instead made and
 * closed per connection, so its subscription is held separately from the LAN server's. What the
 * last LAN or hotspot start reported is kept beside the carrier until a stop or a failed start
 * clears it.
 */
#include "features/streaming/carriers/station_carriers.h"

#include <QUrl>

#include "features/features_log.h"
#include "models/baby_monitor_settings.h"
#include "models/stream_session.h"
#include "services/connectivity/custom_whip_publisher.h"
#include "services/connectivity/direct_connection_service.h"
#include "services/local_network/local_lan_stream_server.h"
#include "services/local_network/local_stream_discovery_broadcaster.h"
#include "services/signaling/signaling_client.h"
#include "services/streaming/pairing_payload_builder.h"

StationCarriers::StationCarriers(QString clientId, CapturePipeline *capture, QObject *parent)
    : QObject(parent)
    , _clientId(std::move(clientId))
    , _capture(capture)
    , _lanServer(std::make_unique<LocalLanStreamServer>())
    , _discoveryBroadcaster(std::make_unique<LocalStreamDiscoveryBroadcaster>())
    , _directConnection(std::make_unique<DirectConnectionService>())
    , _whipPublisher(std::make_unique<CustomWhipPublisher>())
{
    // One subscription for the life of the screen: the server's restarts keep it.
    _lanSubscription = connect(
        _lanServer.get(), &LocalLanStreamServer::eventReceived, this, &StationCarriers::signalReceived);
}

// Defaulted here because the header only forward-declares the carriers' types, and unique_ptr
// needs them complete to delete them.
StationCarriers::~StationCarriers() = default;

void StationCarriers::send(const Json &message)
{
    if (_cloudClient)
        _cloudClient->send(message); // adds "from"; nothing while its socket is closed
    // Both carriers see the same sender; the LAN server adds its stream id, and delivers nothing while stopped.
    Json copy = message;
    // Replaces any sender the message already names; the caller's message stays as it was.
    copy["from"] = _clientId.toStdString();
    _lanServer->send(copy);
}

bool StationCarriers::lanViewerTakesStillFrames(const QString &clientId) const
{
    return _lanServer->takesStillFrames(clientId);
}

void StationCarriers::sendStillFrame(const QByteArray &png, qint64 streamTimeMillis,
    const std::set<QString> &lanViewers, const std::set<QString> &watchViewers)
{
    // Runs even when both viewer sets are empty, so the server's kept frame stays current.
    _lanServer->setFallbackFrame(png, streamTimeMillis);
    Json message { { "type", "fallback-frame" }, { "encoding", "png-base64" },
        { "image", png.toBase64().toStdString() }, { "streamTimeMillis", streamTimeMillis } };
    const std::string from = _clientId.toStdString();
    // The loops run over copies, so a send that leads the caller to change its sets cannot
    // invalidate the iteration.
    const std::vector<QString> lanTargets(lanViewers.begin(), lanViewers.end());
    const std::vector<QString> watchTargets(watchViewers.begin(), watchViewers.end());
    for (const QString &clientId : lanTargets) {
        Json copy = message;
        copy["target"] = clientId.toStdString();
        copy["from"] = from;
        // Bypasses send() to keep the image off the relay, which is why "from" is set by hand
        // above. With two LAN viewers and one watch display, the LAN server is handed three
        // messages and the relay one.
        _lanServer->send(copy);
    }
    for (const QString &clientId : watchTargets) {
        Json copy = message;
        copy["target"] = clientId.toStdString();
        send(copy);
    }
    qCDebug(lcFeatures).noquote() << "sent fallback frame to local=" << lanTargets.size()
                                  << ", watch=" << watchTargets.size() << ", bytes=" << png.size();
}

void StationCarriers::stopListening()
{
    QObject::disconnect(_cloudSubscription);
    // Nothing here connects the LAN server again, so it stays unheard from now on.
    QObject::disconnect(_lanSubscription);
}

void StationCarriers::dispose()
{
    // The beacon stops first, so it does not announce a server that is already gone.
    _discoveryBroadcaster->stop();
    _lanServer->dispose();
    _lanServerInfo.reset();
    _directConnection->stopAndroidHotspot();
    // The returned future is dropped: dispose() does not wait for the publication to end.
    _whipPublisher->stop();
}

SignalingClient &StationCarriers::makeCloudClient(const QString &serverWs)
{
    _cloudClient = std::make_unique<SignalingClient>(serverWs, _clientId);
    const SignalingClient *client = _cloudClient.get();
    // Each event is tagged with its client, so a listener can compare it with cloudClient() and
    // ignore one from a client since replaced.
    _cloudSubscription = connect(client, &SignalingClient::eventReceived, this, [this, client](const Json &event) {
        Q_EMIT cloudEventReceived(client, event);
        Q_EMIT signalReceived(event);
    });
    return *_cloudClient;
}

void StationCarriers::closeCloudClient()
{
    // Disconnected before close(), so that the client's own closing is not heard as a lost relay.
    QObject::disconnect(_cloudSubscription);
    _cloudSubscription = {};
    // Moving the client out empties the slot first: whatever runs during close() already finds no
    // cloud client, and send() skips the relay.
    if (std::unique_ptr<SignalingClient> client = std::move(_cloudClient))
        client->close(); // a lost socket is let go; one still open says "leave"
}

std::optional<QString> StationCarriers::startLanServer(const StreamSession &session, const Json &metadata, quint16 port)
{
    try {
        _lanServerInfo = _lanServer->start(session.code(), metadata, port, session.streamId());
        return std::nullopt;
    } catch (const std::exception &e) {
        // A failed restart must also forget the address of the earlier run.
        _lanServerInfo.reset();
        return QString::fromUtf8(e.what());
    }
}

void StationCarriers::stopLanServer()
{
    _lanServer->stop();
    _lanServerInfo.reset();
}

bool StationCarriers::lanServerRunning() const
{
    return _lanServer->isRunning();
}

std::optional<LocalLanServerInfo> StationCarriers::currentLanInfo() const
{
    return _lanServerInfo ? _lanServerInfo : _lanServer->info();
}

void StationCarriers::startDiscovery(std::function<QString()> payload)
{
    _discoveryBroadcaster->start(std::move(payload));
}

bool StationCarriers::discoveryRunning() const
{
    return _discoveryBroadcaster->isRunning();
}

const DirectConnectionInfo &StationCarriers::startHotspot(const QString &password, const QString &ssid)
{
    _directConnectionInfo = _directConnection->startAndroidHotspot(password, ssid);
    // The reference points into this object: the next start overwrites it and endDirectRoute()
    // ends it, so copy what must last.
    return *_directConnectionInfo;
}

void StationCarriers::stopHotspot()
{
    _directConnection->stopAndroidHotspot();
}

void StationCarriers::endDirectRoute()
{
    _directConnection->stopAndroidHotspot();
    _directConnectionInfo.reset();
}

std::optional<QFuture<void>> StationCarriers::startCustomPublisher(
    const BabyMonitorSettings &settings, const StreamSession &session)
{
    const QUrl url(PairingPayloadBuilder::resolveCustomServerUrl(
        settings.customStreamingPublishUrl(), session.code(), session.streamId()));
    // "camera/whip", for instance, parses as a relative URL without scheme or host. The empty
    // result tells this case from a publication that started and failed later.
    if (url.scheme().isEmpty() || url.host().isEmpty()) {
        qCDebug(lcFeatures) << "Velmora custom streaming skipped: invalid WHIP URL";
        return std::nullopt;
    }
    return _whipPublisher->start(settings.customStreamingBearerToken(), _capture, url);
}

QFuture<void> StationCarriers::stopCustomPublisher()
{
    return _whipPublisher->stop();
}
