#pragma once

#include <QFuture>

/**
 * Keeps the display on and the computer out of idle sleep while held, for a screen that must go on working with
 * nobody at the keyboard. Used on the UI thread only.
 *
 * acquire() takes the hold; taking it while it is held, or while it is being taken, is still one hold. Its future
 * finishes once the hold is in place as far as this computer allows, and never fails: a desktop that offers no way
 * to stay awake simply gets none. release() ends the hold at once, also while it is still being taken; releasing
 * what is not held does nothing.
 */
class KeepAwake
{
public:
    virtual ~KeepAwake() = default;
    virtual QFuture<void> acquire() = 0;
    virtual void release() = 0;
    /// Asked for and not released since (whether or not the desktop granted anything).
    virtual bool isHeld() const = 0;
};
