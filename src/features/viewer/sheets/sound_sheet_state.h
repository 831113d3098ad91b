#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "models/json_support.h"

class ViewerScreenState;
Q_MOC_INCLUDE("features/viewer/session/viewer_screen_state.h")

/**
 * What the lullaby and white-noise sheets share: a working volume and stop timer, copied from the screen when the
 * sheet opens. Each slider move also sets the screen's volume at once; letting go of the slider tells the camera
 * only while it reports the sound playing. Play and Stop hand the working values to the sound's own result.
 * One instance lives as long as the viewer page; the screen's values it keeps last until the page closes.
 */
class SoundSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The lullaby or the white-noise sheet's state")
    Q_PROPERTY(ViewerScreenState *screenState READ screenState WRITE setScreenState NOTIFY screenStateChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY changed)
    /// The slider's position: the volume within 0..1.
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(int volumePercent READ volumePercent NOTIFY changed)
    Q_PROPERTY(int timerMinutes READ timerMinutes WRITE setTimerMinutes NOTIFY changed)
    /// The camera reports the sound playing.
    Q_PROPERTY(bool playing READ playing NOTIFY changed)

public:
    static const QList<int> kTimerMinutes;

    explicit SoundSheetState(QObject *parent = nullptr);

    ViewerScreenState *screenState() const;
    void setScreenState(ViewerScreenState *screen);

    /// The sheet opens: the working values from the screen's.
    Q_INVOKABLE virtual void load();
    /// The slider was let go at `value`.
    Q_INVOKABLE void releaseVolume(double value);
    Q_INVOKABLE void play() { _finish(false); }
    Q_INVOKABLE void stop() { _finish(true); }

    double volume() const { return _volume; }
    void setVolume(double volume);
    double sliderValue() const;
    int volumePercent() const;
    int timerMinutes() const { return _timerMinutes; }
    /// One of 0 (no timer), 5, 15 and 30; anything else is ignored.
    void setTimerMinutes(int minutes);
    virtual bool playing() const { return false; }

Q_SIGNALS:
    void screenStateChanged();
    void changed();
    /// The sheet's choice could not be stored: the page shows `text`.
    void storeFailed(const QString &text);

protected:
    /// The sheet's result with the working values; called while the screen is open.
    virtual void _handleResult(bool stop) { Q_UNUSED(stop) }
    /// A slider move: the screen's volume follows at once.
    virtual void _writeScreenVolume(double volume) { Q_UNUSED(volume) }
    /// The slider let go while the sound plays.
    virtual void _sendVolume(double volume) { Q_UNUSED(volume) }
    /// The screen changed (a status came) while this sheet may be open; runs before the sheet shows the change.
    virtual void _followScreen() {}
    /// The timer's seconds, when there is one.
    static void _addTimer(Json &options, int minutes);

    QPointer<ViewerScreenState> _screen;
    double _volume = 0.65;
    int _timerMinutes = 0;

private:
    void _finish(bool stop);
};
