#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include "models/json_support.h"
#include "services/connectivity/direct_connection_info.h"
#include "services/local_network/local_lan_server_info.h"

class BabyMonitorSettings;
class CapturePipeline;
class CustomWhipPublisher;
class DirectConnectionService;
class LocalLanStreamServer;
class LocalStreamDiscoveryBroadcaster;
class SignalingClient;
class StreamSession;

/**
 * The carriers of the camera's signalling and media besides the viewer peers: the cloud relay's client, the LAN
 * server with the discovery beacon that announces it, the direct route's hotspot and the custom server's WHIP
 * publication. Whatever the camera sends goes out over the relay and the LAN server alike, both under the camera's
 * client id; whatever either delivers comes back as signalReceived().
 *
 * Lives on the UI thread, owned by the camera screen, which decides when each carrier runs; only the cloud client
 * is made anew (once per connection), the other carriers live as long as the screen.
 */
class StationCarriers : public QObject
{
    Q_OBJECT
public:
    StationCarriers(QString clientId, CapturePipeline *capture, QObject *parent = nullptr);
    ~StationCarriers() override;

    /// Over the relay (which adds "from"; nothing while its socket is closed) and the LAN server (nothing while
    /// it is stopped).
    void send(const Json &message);
    /// Carriers that still deliver are no longer heard (the screen closes).
    void stopListening();
    /// Stops the beacon, the LAN server, the hotspot and the publication; the cloud client goes with
    /// closeCloudClient().
    void dispose();

    // The cloud relay
    /// A new client for the relay at `serverWs`, heard from now on, so that the registration's answer is not
    /// missed; the previous one must have been closed.
    SignalingClient &makeCloudClient(const QString &serverWs);
    /// Says "leave" and lets the client go; its closing socket outlives it. Nothing without a client.
    void closeCloudClient();
    SignalingClient *cloudClient() const { return _cloudClient.get(); }
    /// The slot the client lives in, for code that asks only whether there is one.
    const std::unique_ptr<SignalingClient> &cloudClientSlot() const { return _cloudClient; }

    // The LAN server and its beacon
    /// Starts the server, or restarts it (its viewers hear "stream-stopped"); the error's text when it cannot be
    /// bound, and the server then stays stopped.
    std::optional<QString> startLanServer(const StreamSession &session, const Json &metadata, quint16 port);
    void stopLanServer();
    bool lanServerRunning() const;
    LocalLanStreamServer *lanServer() const { return _lanServer.get(); }
    /// Where the server was reached at its last start; none once it is stopped or failed to start.
    const std::optional<LocalLanServerInfo> &lanServerInfo() const { return _lanServerInfo; }
    /// The info kept from its last start, else the running server's own; none while none runs.
    std::optional<LocalLanServerInfo> currentLanInfo() const;
    /// The LAN viewer's page shows still frames (a browser without the video); the others are sent none.
    bool lanViewerTakesStillFrames(const QString &clientId) const;
    /// One still frame to each of these viewers, as a "fallback-frame" message; LAN viewers get it from the LAN
    /// server (which keeps it for pages that ask later), watch displays over the relay and the LAN server alike.
    void sendStillFrame(const QByteArray &png, qint64 streamTimeMillis, const std::set<QString> &lanViewers,
        const std::set<QString> &watchViewers);
    /// Announces the pairing on the local network; `payload` is read afresh for every beacon.
    void startDiscovery(std::function<QString()> payload);
    bool discoveryRunning() const;

    // The direct route
    /// Opens the hotspot; the answer says whether it runs and, when not, why.
    const DirectConnectionInfo &startHotspot(const QString &password, const QString &ssid);
    /// Closes the hotspot, keeping what its start said (a viewer on the direct route has joined, or none is left).
    void stopHotspot();
    /// The direct route is off: the hotspot closes and its start is forgotten.
    void endDirectRoute();
    const std::optional<DirectConnectionInfo> &directConnectionInfo() const { return _directConnectionInfo; }

    // The custom server
    /// Publishes to the settings' WHIP address; none when that address is no usable URL (nothing is started).
    std::optional<QFuture<void>> startCustomPublisher(const BabyMonitorSettings &settings, const StreamSession &session);
    QFuture<void> stopCustomPublisher();

Q_SIGNALS:
    /// A message from either carrier, as received.
    void signalReceived(const Json &message);
    /// An event of this cloud client, delivered just before signalReceived(); the client may since have been
    /// replaced.
    void cloudEventReceived(const SignalingClient *client, const Json &event);

private:
    QString _clientId;
    CapturePipeline *_capture;
    std::unique_ptr<SignalingClient> _cloudClient;
    QMetaObject::Connection _cloudSubscription;
    std::unique_ptr<LocalLanStreamServer> _lanServer;
    QMetaObject::Connection _lanSubscription;
    std::optional<LocalLanServerInfo> _lanServerInfo;
    std::unique_ptr<LocalStreamDiscoveryBroadcaster> _discoveryBroadcaster;
    std::unique_ptr<DirectConnectionService> _directConnection;
    std::optional<DirectConnectionInfo> _directConnectionInfo;
    std::unique_ptr<CustomWhipPublisher> _whipPublisher;
};
