#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QTimer>

#include "services/signaling/retry_backoff.h"

/**
 * When the camera claims its cloud route again after losing it. One attempt waits at a time, for the backoff's next
 * delay (RetryBackoff); a request to make a new relay client while one
 * waits makes the waiting attempt do so too. Attempts are numbered: an answer that comes after a newer attempt or a
 * cancel belongs to an old one and is dropped. It keeps too whether the current carrier's socket is down, which
 * decides whether an attempt must reconnect.
 *
 * Lives on the UI thread, owned by the camera screen, which makes the attempts.
 */
class CloudReclaimSchedule : public QObject
{
    Q_OBJECT
public:
    /// Claims the route; `reconnect`: with a new relay client too.
    using Attempt = std::function<void(bool reconnect)>;
    /// The app's own waits: 1 s after a loss, doubling up to 30 s.
    static constexpr int kFirstMs = 1'000;
    static constexpr int kLimitMs = 30'000;
    /// Each wait is lengthened by up to this share of it, so that the cameras of one relay do not all claim at once.
    static constexpr int kJitterPercent = 20;

    explicit CloudReclaimSchedule(Attempt attempt, QObject *parent = nullptr);

    void setBackoff(int firstMs, int limitMs) { _backoff = RetryBackoff(firstMs, limitMs); }
    /// Attempts after the next delay, unless an attempt already waits.
    void schedule(bool reconnect);
    bool pending() const { return _timer && _timer->isActive(); }
    /// The attempt under way does what a waiting one would: the waiting one goes.
    void dropWaiting();
    /// No attempt waits, and the answers of the attempts made so far are dropped.
    void cancel();
    /// The screen closes: nothing waits any more.
    void stop() { dropWaiting(); }

    /// An attempt starts now: its number.
    quint64 begin() { return ++_generation; }
    /// The newest attempt's number, for a step that goes on from it.
    quint64 current() const { return _generation; }
    bool isCurrent(quint64 generation) const { return generation == _generation; }

    /// The carrier connected; how long it holds decides whether the next loss waits the first delay again.
    void connected() { _backoff.connected(); }
    /// The cloud route is stopped: its next start begins the backoff afresh.
    void reset() { _backoff.reset(); }

    bool carrierDown() const { return _carrierDown; }
    void setCarrierDown(bool down) { _carrierDown = down; }

private:
    Attempt _attempt;
    std::unique_ptr<QTimer> _timer;
    bool _reconnects = false; ///< the waiting attempt makes a new relay client too
    bool _carrierDown = false; ///< the current client's socket has ended or never opened
    quint64 _generation = 0;
    RetryBackoff _backoff { kFirstMs, kLimitMs }; ///< the screen's timing may replace it
};
