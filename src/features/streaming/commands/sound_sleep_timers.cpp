/*
 * Keeps at most one single-shot timer per sound; restarting or stopping destroys the old one, so
 * it cannot expire later.
 */
#include "features/streaming/commands/sound_sleep_timers.h"

#include <algorithm>
#include <climits>

SoundSleepTimers::SoundSleepTimers(QObject *parent)
    : QObject(parent)
{
}

void SoundSleepTimers::restart(Sound sound, bool playing, qint64 seconds)
{
    std::unique_ptr<QTimer> &timer = _timer(sound);
    timer.reset();
    if (!playing || seconds <= 0)
        return;
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    // With 1,000 ms per second, 90 becomes 90,000 ms. The product is computed in 64 bits and
    // capped before narrowing to int.
    timer->setInterval(int(std::min<qint64>(seconds * _secondMs, INT_MAX)));
    connect(timer.get(), &QTimer::timeout, this, [this, sound] { Q_EMIT expired(sound); });
    timer->start();
}

bool SoundSleepTimers::active(Sound sound) const
{
    const std::unique_ptr<QTimer> &timer = sound == Sound::Lullaby ? _lullaby : _whiteNoise;
    return timer && timer->isActive();
}

void SoundSleepTimers::stopAll()
{
    _whiteNoise.reset();
    _lullaby.reset();
}
