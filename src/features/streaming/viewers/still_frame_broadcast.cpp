#include "features/streaming/viewers/still_frame_broadcast.h"

#include "features/features_log.h"

StillFrameBroadcast::StillFrameBroadcast(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
}

void StillFrameBroadcast::setTiming(int intervalMs, int captureLimitMs)
{
    _intervalMs = intervalMs;
    _captureLimitMs = captureLimitMs;
}

void StillFrameBroadcast::start()
{
    if (_timer)
        return;
    ++_run;
    _timer = std::make_unique<QTimer>();
    _timer->setInterval(_intervalMs);
    connect(_timer.get(), &QTimer::timeout, this, &StillFrameBroadcast::_captureOnce);
    _timer->start();
    _captureOnce();
}

void StillFrameBroadcast::stop()
{
    _timer.reset();
    _busy = false;
    ++_run;
}

void StillFrameBroadcast::_captureOnce()
{
    if (!_context.wanted())
        return; // no viewer, or browser pages only (they show the video alone)
    if (_busy)
        return; // the previous capture still runs: this tick is skipped
    const quint64 run = _run;
    auto settled = std::make_shared<bool>(false);
    const bool started = _context.capture([this, run, settled](const QByteArray &png) {
        if (*settled)
            return;
        *settled = true;
        if (run != _run)
            return;
        _busy = false;
        if (!png.isEmpty())
            _context.deliver(png);
    });
    if (!started)
        return;
    // The capture may have ended within the call already; otherwise it has until the limit.
    if (*settled)
        return;
    _busy = true;
    QTimer::singleShot(_captureLimitMs, this, [this, run, settled] {
        if (*settled)
            return;
        *settled = true;
        if (run == _run)
            _busy = false;
        qCDebug(lcFeatures).noquote() << "local fallback frame failed: timed out";
    });
}
