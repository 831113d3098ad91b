#pragma once

#include <functional>
#include <optional>

#include <QFuture>
#include <QObject>
#include <QString>

#include "features/streaming/carriers/cloud_reclaim_schedule.h"
#include "models/json_support.h"
#include "models/stream_session.h"
#include "services/server/stream_route.h"

class AppState;
class BabyMonitorSettings;
class ConnectionQuality;
class SignalingClient;
class StationCarriers;

/**
 * The camera's cloud route: the stream the API server allocates, the session that allocation yields, the relay
 * client that registers the camera as the stream's source, and why the route last failed. The route is made at the
 * start, renewed when the camera asks for it afresh, and claimed again (CloudReclaimSchedule) when the relay or the
 * API server has lost it, since a restarted server has forgotten the stream and viewers that saved the camera find
 * it only once it is allocated and registered again.
 *
 * While the route fails the connection-quality label is the offline one, since the camera then has no route to
 * offer beyond its own network; it is "Ready" again once the route works. The session exists also without the
 * cloud route: then it is made on the app's own addresses.
 *
 * Lives on the UI thread, owned by the camera screen, which drops the cloud viewers when the route stops, logs the
 * renewal and shows its failure. An answer that comes after the screen has closed is dropped.
 */
class CloudRoute : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        AppState &appState; ///< the app's addresses, pairing and routing hints
        StationCarriers &carriers; ///< holds the relay client
        ConnectionQuality &quality; ///< the label follows the route's failure and recovery
        std::function<bool()> open; ///< the screen is still open
        std::function<BabyMonitorSettings()> settings; ///< the monitor settings as they are now
        /// What the camera registers and allocates with (its name, its child, its settings).
        std::function<Json(const BabyMonitorSettings &settings)> metadata;
        std::function<QString(const QString &key)> text;
    };
    struct Timing
    {
        int allocationMs = 6'000;
        int reclaimFirstMs = CloudReclaimSchedule::kFirstMs; ///< the first wait before claiming the route again after its loss
        int reclaimLimitMs = CloudReclaimSchedule::kLimitMs; ///< the longest wait between two such attempts
    };

    /// The labels the route leaves: while it works, and while the camera has nothing beyond its own network.
    static inline const QString kReady = QStringLiteral("Ready");
    static inline const QString kLocalOnly = QStringLiteral("Local only");

    explicit CloudRoute(Context context, QObject *parent = nullptr);

    void setTiming(const Timing &timing);

    const std::optional<StreamSession> &session() const { return _session; }
    /// Why the last allocation or relay client failed; none while the route works or is off.
    const std::optional<QString> &error() const { return _error; }
    /// An attempt to claim the route again is waiting.
    bool reclaimPending() const { return _reclaim.pending(); }
    /// The label while the camera has no cloud route to offer: "Local only", or the custom server's name when that
    /// server is the only route on.
    QString offlineLabel(const BabyMonitorSettings &settings) const;
    /// The relay's event says that the client's socket is gone: it ended, or it never opened.
    static bool endsTheSocket(const Json &event);

    // The start
    /// Allocates the stream under the app's own pairing; `answered` follows with its route, none after a refusal or
    /// a failure (whose error is kept), also when the screen has closed meanwhile.
    void allocateAtStart(const Json &metadata, const BabyMonitorSettings &settings,
        std::function<void(const std::optional<StreamRoute> &route)> answered);
    /// The session on `route`, or on the app's own addresses without one.
    void takeStartRoute(const std::optional<StreamRoute> &route);
    /// Registers with the session's relay; `settled` follows once the client has connected or failed, also when the
    /// screen has closed meanwhile. False when no client could be made (its error is kept): nothing follows then.
    bool registerAtStart(const Json &metadata, const BabyMonitorSettings &settings, std::function<void()> settled);

    /// Renews the route with a fresh allocation and client under the session's stream; finishes when the renewal
    /// has ended. The previous client must have been stopped.
    QFuture<void> renew(const BabyMonitorSettings &settings);
    /// Lets the relay client go ("leave") and forgets the attempts to claim the route again; the error stays.
    void stop();
    /// The route is off: it has nothing left to fail.
    void clearError() { _error.reset(); }
    /// The screen closes: no attempt waits any more.
    void dispose() { _reclaim.stop(); }

Q_SIGNALS:
    /// The session, the error or the label changed.
    void changed();
    /// A renewal has registered on the session's relay.
    void renewed();
    /// A renewal could not make or connect its relay client.
    void renewalFailed(const QString &error);

private:
    StreamSession _sessionOn(const std::optional<StreamRoute> &route, const QString &streamId, const QString &code) const;
    void _setError(const std::optional<QString> &error, const BabyMonitorSettings &settings);
    /// Replaces the relay client with a new one for the session's relay, which the caller then connects, and counts
    /// the carrier as up again.
    SignalingClient &_newClient();

    // Claiming the route again after an outage of the relay or the API server
    /// Follows the current client's socket: its end, or an opening that failed, starts a reclaim.
    void _watchCarrier(const SignalingClient *client, const Json &event);
    /// The client's socket has opened; without a working allocation the allocation alone is tried again.
    void _carrierConnected(const std::optional<QString> &allocationError);
    /// The allocation and the relay both answer again.
    void _works();
    /// Waits the backoff's next delay, then claims again; `reconnect` also makes a new relay client.
    void _scheduleReclaim(bool reconnect);
    /// Allocates the stream again and, with `reconnect` (or when the route names another relay), registers anew.
    void _claimAgain(bool reconnect);
    void _reconnect(const Json &metadata, const std::optional<QString> &allocationError);

    Context _context;
    int _allocationMs = Timing().allocationMs;
    std::optional<StreamSession> _session;
    std::optional<QString> _error;
    CloudReclaimSchedule _reclaim { [this](bool reconnect) { _claimAgain(reconnect); } };
};
