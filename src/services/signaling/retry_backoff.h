#pragma once

#include <algorithm>

#include <QElapsedTimer>
#include <QRandomGenerator>

/**
 * The waits between attempts to reach a server again: the first wait, then each one twice the last, up to a
 * limit. A connection that has held for at least the limit starts the series afresh at its next loss; one that
 * is lost again soon after it came back (a server that takes it and drops it, or another camera under the same
 * stream id that takes it over) goes on with longer waits, so two such parties never trade it in a tight loop.
 */
class RetryBackoff
{
public:
    RetryBackoff(int firstMs, int limitMs)
        : _firstMs(std::max(1, firstMs))
        , _limitMs(std::max(_firstMs, limitMs))
    {
    }

    /// The wait before the next attempt; each call lengthens the following one.
    int nextDelayMs()
    {
        if (_heldSince.isValid() && _heldSince.elapsed() >= _limitMs)
            _nextMs = _firstMs;
        _heldSince.invalidate();
        const int delay = _nextMs;
        _nextMs = int(std::min<qint64>(qint64(_nextMs) * 2, _limitMs));
        return delay;
    }
    /// The same wait lengthened by up to `percent` of it, at random, so that many clients that lost one server
    /// together do not all come back at the same instant.
    int nextJitteredDelayMs(int percent)
    {
        const int delay = nextDelayMs();
        const int spread = int(qint64(delay) * std::clamp(percent, 0, 100) / 100);
        return spread > 0 ? delay + int(QRandomGenerator::global()->bounded(spread + 1)) : delay;
    }
    /// The connection is up again; how long it holds decides where the next series starts.
    void connected() { _heldSince.start(); }
    /// A fresh start (the route was renewed or switched off).
    void reset()
    {
        _nextMs = _firstMs;
        _heldSince.invalidate();
    }

private:
    int _firstMs;
    int _limitMs;
    int _nextMs = _firstMs;
    QElapsedTimer _heldSince;
};
