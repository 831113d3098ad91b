#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "features/viewer/session/viewer_screen_options.h"

class ViewerScreenState;
Q_MOC_INCLUDE("features/viewer/session/viewer_screen_state.h")

/**
 * The alerts sheet's working values: the two alert switches, the two thresholds, the four ways to notify and the
 * flash colour, copied from the screen when the sheet opens. Each change sets the working value and the screen's
 * field at once, so closing the sheet keeps every change; nothing is saved. A status that brings the camera's
 * thresholds changes the screen's, not the working ones, so an open sheet keeps showing the user's value.
 */
class ViewerAlertsSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewerScreenState *screenState READ screenState WRITE setScreenState NOTIFY screenStateChanged)
    Q_PROPERTY(bool soundAlertEnabled READ soundAlertEnabled WRITE setSoundAlertEnabled NOTIFY changed)
    Q_PROPERTY(bool motionAlertEnabled READ motionAlertEnabled WRITE setMotionAlertEnabled NOTIFY changed)
    Q_PROPERTY(double soundThreshold READ soundThreshold WRITE setSoundThreshold NOTIFY changed)
    Q_PROPERTY(double motionThreshold READ motionThreshold WRITE setMotionThreshold NOTIFY changed)
    Q_PROPERTY(bool notifyPush READ notifyPush WRITE setNotifyPush NOTIFY changed)
    Q_PROPERTY(bool notifySound READ notifySound WRITE setNotifySound NOTIFY changed)
    Q_PROPERTY(bool notifyVibrate READ notifyVibrate WRITE setNotifyVibrate NOTIFY changed)
    Q_PROPERTY(bool notifyFlash READ notifyFlash WRITE setNotifyFlash NOTIFY changed)
    Q_PROPERTY(QColor flashColor READ flashColor WRITE setFlashColor NOTIFY changed)

public:
    static constexpr double kMinThreshold = 0.05;
    static constexpr double kMaxThreshold = 1.0;

    explicit ViewerAlertsSheetState(QObject *parent = nullptr);

    ViewerScreenState *screenState() const { return _screen; }
    void setScreenState(ViewerScreenState *screen);
    /// Copies the nine values from the screen: the sheet is opening.
    Q_INVOKABLE void copyFromScreen();

    bool soundAlertEnabled() const { return _working.soundAlertEnabled; }
    bool motionAlertEnabled() const { return _working.motionAlertEnabled; }
    double soundThreshold() const { return _soundThreshold; }
    double motionThreshold() const { return _motionThreshold; }
    bool notifyPush() const { return _working.notifyPush; }
    bool notifySound() const { return _working.notifySound; }
    bool notifyVibrate() const { return _working.notifyVibrate; }
    bool notifyFlash() const { return _working.notifyFlash; }
    QColor flashColor() const { return _working.flashColor; }

    void setSoundAlertEnabled(bool on) { _setSwitch(&ViewerScreenOptions::soundAlertEnabled, on); }
    void setMotionAlertEnabled(bool on) { _setSwitch(&ViewerScreenOptions::motionAlertEnabled, on); }
    void setNotifyPush(bool on) { _setSwitch(&ViewerScreenOptions::notifyPush, on); }
    void setNotifySound(bool on) { _setSwitch(&ViewerScreenOptions::notifySound, on); }
    void setNotifyVibrate(bool on) { _setSwitch(&ViewerScreenOptions::notifyVibrate, on); }
    void setNotifyFlash(bool on) { _setSwitch(&ViewerScreenOptions::notifyFlash, on); }
    void setSoundThreshold(double threshold);
    void setMotionThreshold(double threshold);
    void setFlashColor(const QColor &color);

Q_SIGNALS:
    void screenStateChanged();
    void changed();

private:
    void _setSwitch(bool ViewerScreenOptions::*field, bool on);
    void _writeOptions();

    QPointer<ViewerScreenState> _screen;
    ViewerScreenOptions _working; ///< only the alert fields are the sheet's
    double _soundThreshold = 0.35;
    double _motionThreshold = 0.45;
};
