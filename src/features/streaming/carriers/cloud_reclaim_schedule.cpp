/*
 * Arms a single-shot timer, made on first use, that calls the attempt with the reconnect wish
 * gathered while it waited; a generation number tells current answers from stale ones.
 */
#include "features/streaming/carriers/cloud_reclaim_schedule.h"

#include "features/features_log.h"

CloudReclaimSchedule::CloudReclaimSchedule(Attempt attempt, QObject *parent)
    : QObject(parent)
    , _attempt(std::move(attempt))
{
}

void CloudReclaimSchedule::schedule(bool reconnect)
{
    _reconnects = _reconnects || reconnect;
    if (!_timer) {
        _timer = std::make_unique<QTimer>();
        _timer->setSingleShot(true);
        // The wish is cleared before the attempt runs, so a schedule call made inside it starts
        // from a clean flag.
        connect(_timer.get(), &QTimer::timeout, this, [this] { _attempt(std::exchange(_reconnects, false)); });
    }
    if (_timer->isActive())
        return; // one attempt waits at a time; a loss meanwhile has made it reconnect too
    const int delayMs = _backoff.nextJitteredDelayMs(kJitterPercent);
    qCDebug(lcFeatures).noquote() << "Velmora cloud route claimed again in" << delayMs << "ms"
                                  << (reconnect ? "(allocation and relay)" : "(allocation)");
    _timer->start(delayMs);
}

void CloudReclaimSchedule::dropWaiting()
{
    _reconnects = false;
    if (_timer)
        _timer->stop();
}

void CloudReclaimSchedule::cancel()
{
    // Attempts already under way no longer pass isCurrent.
    ++_generation;
    dropWaiting();
}
