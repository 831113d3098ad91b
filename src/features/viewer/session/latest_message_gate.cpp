/*
 * Spaces out offered messages and keeps only the newest one waiting. A direct offer, the timer and
 * flush all end in pass(), which alone emits and restarts the gap's clock.
 */
#include "features/viewer/session/latest_message_gate.h"

#include <algorithm>

LatestMessageGate::LatestMessageGate(QObject *parent)
    : QObject(parent)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &LatestMessageGate::pass);
}

void LatestMessageGate::offer(Json message)
{
    if (_waiting)
        ++_dropped;
    _waiting = std::move(message);
    if (_timer.isActive())
        return;
    // Before the first pass a full gap is assumed, so that message goes at once. With a 50 ms gap
    // and 20 ms elapsed, the timer waits 30 ms.
    const qint64 sinceLast = _sincePassed.isValid() ? _sincePassed.elapsed() : _gapMs;
    if (sinceLast >= _gapMs)
        pass();
    else
        _timer.start(int(std::max<qint64>(0, _gapMs - sinceLast)));
}

void LatestMessageGate::flush()
{
    if (_waiting)
        pass();
}

void LatestMessageGate::clear()
{
    _timer.stop();
    _waiting.reset();
}

void LatestMessageGate::pass()
{
    _timer.stop();
    if (!_waiting)
        return;
    // Taken out first: the receiver may offer the next message, or clear the gate, from inside its handler.
    const Json message = std::move(*_waiting);
    _waiting.reset();
    _sincePassed.start();
    Q_EMIT passed(message);
}
