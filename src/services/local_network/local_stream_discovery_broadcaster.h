#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "services/local_network/lan_rate_limiter.h"

class DiscoverySocket;
class QTimer;

/**
 * The camera's announcement on the local network: a beacon at start, then every 2 seconds and in answer to
 * discovery queries (at most kAnswersPerSecond a second to one sender address), each sent to the discovery group and
 * to broadcast. The beacon is rebuilt from the camera's
 * current full pairing payload each time, so route changes show in the next one; it never carries the code.
 *
 * A plain object on the UI thread, owned by the camera screen, which starts it for a session and stops it on close.
 */
class LocalStreamDiscoveryBroadcaster : public QObject
{
    Q_OBJECT
public:
    /// Returns the camera's current full pairing payload as JSON text.
    using PayloadFunction = std::function<QString()>;

    static constexpr int kIntervalMs = 2000;
    static constexpr int kAnswersPerSecond = 2;

    explicit LocalStreamDiscoveryBroadcaster(QObject *parent = nullptr);
    ~LocalStreamDiscoveryBroadcaster() override;

    /// Stops a running beacon, then binds and starts announcing. A port that cannot be bound raises
    /// DiscoveryError.
    void start(PayloadFunction payloadFunction);
    /// Safe when not started.
    void stop();
    bool isRunning() const;

private:
    void sendBeacon();

    std::unique_ptr<DiscoverySocket> _socket;
    std::unique_ptr<QTimer> _timer;
    PayloadFunction _payloadFunction;
    LanRateLimiter _answers; // per sender address; kept across restarts, as a flood does not stop for one
};
