/*
 * Wraps a single QTimer and passes its timeout on as fired().
 */
#include "features/startup/intro_timer.h"

IntroTimer::IntroTimer(QObject *parent)
    : QObject(parent)
{
    // A QTimer repeats by default, which would emit fired() after every interval.
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &IntroTimer::fired);
}

void IntroTimer::start(int intervalMs)
{
    _timer.start(intervalMs);
}

void IntroTimer::cancel()
{
    _timer.stop();
}

bool IntroTimer::isActive() const
{
    return _timer.isActive();
}
