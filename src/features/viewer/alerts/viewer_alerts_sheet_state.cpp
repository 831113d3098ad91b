/*
 * Holds working copies of the screen's alert settings and passes each edit on to the screen. A
 * setter updates the working value, announces it, then writes through, so listeners see the new
 * value before the screen does. Switches and colour travel together as one options object, the
 * thresholds through their own setters. Without a screen, edits change only the working values.
 */
#include "features/viewer/alerts/viewer_alerts_sheet_state.h"

#include <algorithm>
#include <cmath>

#include "features/viewer/session/viewer_screen_state.h"

namespace {

double clampThreshold(double value)
{
    // This test comes first because std::clamp would hand a NaN back unchanged. Infinities also
    // become the minimum, so positive infinity gives 0.05, not 1.0.
    if (!std::isfinite(value))
        return ViewerAlertsSheetState::kMinThreshold;
    return std::clamp(value, ViewerAlertsSheetState::kMinThreshold, ViewerAlertsSheetState::kMaxThreshold);
}

} // namespace

ViewerAlertsSheetState::ViewerAlertsSheetState(QObject *parent)
    : QObject(parent)
{
}

void ViewerAlertsSheetState::setScreenState(ViewerScreenState *screen)
{
    if (_screen == screen)
        return;
    _screen = screen;
    // The new screen is announced before its values are copied. When it is null the copy does
    // nothing, and the old working values stay.
    Q_EMIT screenStateChanged();
    copyFromScreen();
}

void ViewerAlertsSheetState::copyFromScreen()
{
    if (!_screen)
        return;
    _working = _screen->options;
    _soundThreshold = _screen->cameraStatus().soundThreshold;
    _motionThreshold = _screen->cameraStatus().motionThreshold;
    Q_EMIT changed();
}

// The member pointer lets one body serve all six switches. Setting the value already held ends
// here, with no signal and no write.
void ViewerAlertsSheetState::_setSwitch(bool ViewerScreenOptions::*field, bool on)
{
    if (_working.*field == on)
        return;
    _working.*field = on;
    Q_EMIT changed();
    _writeOptions();
}

void ViewerAlertsSheetState::_writeOptions()
{
    if (!_screen)
        return;
    // Only the alert fields are the sheet's; the others stay as the screen has them now.
    ViewerScreenOptions next = _screen->options;
    next.soundAlertEnabled = _working.soundAlertEnabled;
    next.motionAlertEnabled = _working.motionAlertEnabled;
    next.notifyPush = _working.notifyPush;
    next.notifySound = _working.notifySound;
    next.notifyVibrate = _working.notifyVibrate;
    next.notifyFlash = _working.notifyFlash;
    next.flashColor = _working.flashColor;
    _screen->setOptions(next);
}

void ViewerAlertsSheetState::setSoundThreshold(double threshold)
{
    _soundThreshold = clampThreshold(threshold);
    // Emitted even when the value stays the same, so a control that asked for 0.01 is told to read
    // back the clamped 0.05.
    Q_EMIT changed();
    if (_screen)
        _screen->setSoundThreshold(_soundThreshold);
}

void ViewerAlertsSheetState::setMotionThreshold(double threshold)
{
    _motionThreshold = clampThreshold(threshold);
    Q_EMIT changed();
    if (_screen)
        _screen->setMotionThreshold(_motionThreshold);
}

void ViewerAlertsSheetState::setFlashColor(const QColor &color)
{
    if (!color.isValid() || color == _working.flashColor)
        return;
    _working.flashColor = color;
    Q_EMIT changed();
    _writeOptions();
}
