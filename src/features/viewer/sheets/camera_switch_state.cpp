/*
 * Turns taps on the viewer's camera controls into a request signal for the page or a switch_camera
 * command sent through the screen's state. The screen is held weakly and set from outside, so an
 * action that sends or asks for something first checks that it is there and open, and otherwise
 * does nothing. The one flag kept here marks the selfie dialog as up: playVideo() sets it, and
 * selfieDialogClosed() has to clear it before the dialog can be requested again.
 */
#include "features/viewer/sheets/camera_switch_state.h"

#include "core/display_name.h"
#include "features/viewer/session/viewer_screen_state.h"

CameraSwitchState::CameraSwitchState(QObject *parent)
    : QObject(parent)
{
}

void CameraSwitchState::setScreenState(ViewerScreenState *screen)
{
    if (_screen == screen)
        return;
    // Without this, changes of the former screen would still be passed on as this object's own.
    if (_screen)
        disconnect(_screen, nullptr, this, nullptr);
    _screen = screen;
    if (_screen)
        connect(_screen, &ViewerScreenState::changed, this, &CameraSwitchState::changed);
    Q_EMIT screenStateChanged();
    Q_EMIT changed();
}

bool CameraSwitchState::_open() const
{
    return _screen && _screen->isOpen();
}

QVariantList CameraSwitchState::cameras() const
{
    QVariantList list;
    if (_screen) {
        for (const CameraSummary &camera : _screen->cameraStatus().cameras) {
            // The camera names its cameras: each shown on one line.
            QVariantMap row = camera.toVariantMap();
            for (const char *key : { "label", "details" })
                row.insert(QLatin1String(key), displayName(row.value(QLatin1String(key)).toString()));
            list.append(row);
        }
    }
    return list;
}

void CameraSwitchState::switchCamera()
{
    if (!_open())
        return;
    // With one camera or none listed there is nothing to pick, so the command goes without a
    // deviceId.
    if (_screen->cameraStatus().cameras.size() > 1)
        Q_EMIT pickerRequested();
    else
        _screen->_sendMonitorCommand(QStringLiteral("switch_camera"));
}

void CameraSwitchState::choose(const QString &deviceId)
{
    // The current camera too: the camera reopens it, which is what the user asked for.
    if (!_open() || deviceId.isEmpty())
        return;
    _screen->_sendMonitorCommand(QStringLiteral("switch_camera"), Json { { "deviceId", deviceId.toStdString() } });
}

void CameraSwitchState::playVideo()
{
    if (!_open())
        return;
    if (_screen->cameraStatus().selfieMode) {
        Q_EMIT videoSheetRequested();
        return;
    }
    if (_selfieDialogOpen)
        return;
    // Set before the signals go out, so a second tap or a handler calling back finds the dialog
    // already marked as open.
    _selfieDialogOpen = true;
    Q_EMIT changed();
    Q_EMIT selfieDialogRequested();
}

void CameraSwitchState::selfieDialogClosed()
{
    if (!_selfieDialogOpen)
        return;
    _selfieDialogOpen = false;
    Q_EMIT changed();
}

void CameraSwitchState::switchToSelfie()
{
    // The flip form even when several cameras are listed: the dialog offers no choice of camera.
    if (_open())
        _screen->_sendMonitorCommand(QStringLiteral("switch_camera"));
}

ViewerScreenState *CameraSwitchState::screenState() const
{
    return _screen;
}
