/*
 * Polls a media counter on a timer and turns the time since its last change into a flow state.
 * arm() sets the starting count and clock, check() compares against them, and setFlow() reports
 * changes only.
 */
#include "features/viewer/status/receive_watchdog.h"

ReceiveWatchdog::ReceiveWatchdog(QObject *parent)
    : QObject(parent)
{
    _timer.setInterval(_timing.checkIntervalMs);
    connect(&_timer, &QTimer::timeout, this, &ReceiveWatchdog::check);
}

void ReceiveWatchdog::setTiming(const Timing &timing)
{
    _timing = timing;
    _timer.setInterval(timing.checkIntervalMs);
}

void ReceiveWatchdog::arm(std::function<quint64()> mediaCount)
{
    _mediaCount = std::move(mediaCount);
    _lastCount = _mediaCount ? _mediaCount() : 0;
    _sinceMedia.start();
    _timer.start();
    setFlow(Flow::Flowing);
}

void ReceiveWatchdog::disarm()
{
    _timer.stop();
    _mediaCount = {};
    setFlow(Flow::Idle);
}

void ReceiveWatchdog::check()
{
    const quint64 count = _mediaCount ? _mediaCount() : 0;
    // Any difference counts as media, a lower count too.
    if (count != _lastCount) {
        _lastCount = count;
        _sinceMedia.start();
        Q_EMIT mediaArrived();
        setFlow(Flow::Flowing);
        return;
    }
    const qint64 quiet = _sinceMedia.elapsed();
    // Lost is tested first, so a late check can go from Flowing straight to Lost. Stalled is
    // entered only from Flowing.
    if (quiet >= _timing.lostAfterMs)
        setFlow(Flow::Lost);
    else if (quiet >= _timing.stalledAfterMs && _flow == Flow::Flowing)
        setFlow(Flow::Stalled);
}

void ReceiveWatchdog::setFlow(Flow flow)
{
    if (_flow == flow)
        return;
    _flow = flow;
    Q_EMIT flowChanged(flow);
}
