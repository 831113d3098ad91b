/*
 * Enters picture-in-picture in two timed steps: start() arms the first wait, its timeout switches
 * the layout and arms the second, whose timeout makes the native request. One flag covers the
 * whole run and blocks a second start until the run ends.
 */
#include "features/picture_in_picture_entry.h"

#include <exception>

#include "features/features_log.h"

PictureInPictureEntry::PictureInPictureEntry(
    std::function<bool()> allowed, std::function<bool()> enterNative, QObject *parent)
    : QObject(parent)
    , _allowed(std::move(allowed))
    , _enterNative(std::move(enterNative))
{
    for (QTimer *wait : { &_firstWait, &_secondWait })
        wait->setSingleShot(true);
    // The default timing gives 180 ms and then 80 ms, so the native request comes about 260 ms
    // after start().
    setTiming({});
    connect(&_firstWait, &QTimer::timeout, this, &PictureInPictureEntry::showReducedLayout);
    connect(&_secondWait, &QTimer::timeout, this, &PictureInPictureEntry::requestNative);
}

void PictureInPictureEntry::setTiming(const Timing &timing)
{
    _firstWait.setInterval(timing.firstWaitMs);
    _secondWait.setInterval(timing.secondWaitMs);
}

bool PictureInPictureEntry::start()
{
    if (_entering || !_allowed())
        return false;
    _entering = true;
    _firstWait.start();
    return true;
}

void PictureInPictureEntry::leave()
{
    setActive(false);
}

void PictureInPictureEntry::stop()
{
    _firstWait.stop();
    _secondWait.stop();
    _entering = false;
}

void PictureInPictureEntry::showReducedLayout()
{
    // Refused here, the entry ends before the layout changed, so only the flag needs resetting.
    if (!_allowed()) {
        _entering = false;
        return;
    }
    setActive(true);
    _secondWait.start();
}

void PictureInPictureEntry::requestNative()
{
    // Stays false when the call throws, so an exception and a refusal both bring the full layout
    // back below.
    bool entered = false;
    // A failing platform channel must not escape into the event loop: the entry ends as a refused one.
    try {
        entered = _enterNative();
    } catch (const std::exception &error) {
        qCWarning(lcFeatures).noquote() << "picture-in-picture failed:" << error.what();
    }
    _entering = false;
    if (!entered)
        setActive(false);
}

void PictureInPictureEntry::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    Q_EMIT activeChanged();
}
