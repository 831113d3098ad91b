#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

/**
 * Tells whether the camera's media still arrives. The far end of a peer can vanish without the ICE transport ever
 * leaving "connected" (this engine's ICE agent makes no consent checks), so the viewer watches what it receives:
 * a count that grows with every decoded video frame and every measured stretch of sound. No growth for
 * `stalledAfterMs` makes the flow Stalled, for `lostAfterMs` Lost; any growth makes it Flowing again.
 *
 * Armed per received stream and disarmed when the stream ends. Lives on the UI thread; the count is read on it.
 */
class ReceiveWatchdog : public QObject
{
    Q_OBJECT
public:
    /// The waits of the watch; tests shorten them.
    struct Timing
    {
        int checkIntervalMs = 500; ///< how often the count is read
        int stalledAfterMs = 3000; ///< no media this long: the picture is no longer live
        int lostAfterMs = 8000; ///< no media this long: the connection counts as lost
    };

    enum class Flow { Idle, Flowing, Stalled, Lost };
    Q_ENUM(Flow)

    explicit ReceiveWatchdog(QObject *parent = nullptr);

    void setTiming(const Timing &timing);
    /// Starts watching `mediaCount` (read on every check); the flow is Flowing from now on until the count stalls.
    void arm(std::function<quint64()> mediaCount);
    /// Stops watching: the flow is Idle.
    void disarm();

    Flow flow() const { return _flow; }
    bool armed() const { return _timer.isActive(); }
    /// Stalled or Lost.
    bool stale() const { return _flow == Flow::Stalled || _flow == Flow::Lost; }

Q_SIGNALS:
    void flowChanged(ReceiveWatchdog::Flow flow);
    /// The count grew at the last check: media arrived since the one before.
    void mediaArrived();

private:
    void check();
    void setFlow(Flow flow);

    Timing _timing;
    QTimer _timer;
    QElapsedTimer _sinceMedia;
    std::function<quint64()> _mediaCount;
    quint64 _lastCount = 0;
    Flow _flow = Flow::Idle;
};
