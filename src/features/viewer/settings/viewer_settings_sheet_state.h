#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "features/streaming/status/stream_statistics_model.h"
#include "features/viewer/session/viewer_screen_options.h"
#include "models/json_support.h"
#include "models/stream_video_settings.h"

class ViewerScreenState;
Q_MOC_INCLUDE("features/viewer/session/viewer_screen_state.h")

/**
 * The viewer's stream settings sheet, copied from the screen each time it opens (copyFromScreen()):
 * - the four display switches of the status pill act on the screen at once and stay however the sheet ends;
 *   Reset leaves them alone;
 * - orientation and tuning edit a working copy of the camera's image settings; apply() lays what the user changed
 *   over the screen's copy and sends just that to the camera (all of it after Reset), so zones, the motion area and
 *   whatever the camera changed meanwhile stay as they are. Any other close drops those edits;
 * - the statistics rows show the receive rates as they were when the sheet opened.
 * Lives on the UI thread.
 */
class ViewerSettingsSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewerScreenState *screenState READ screenState WRITE setScreenState NOTIFY screenStateChanged)
    Q_PROPERTY(QStringList tabKeys READ tabKeys CONSTANT)
    Q_PROPERTY(StreamStatisticsModel *statistics READ statistics CONSTANT)

    Q_PROPERTY(bool showQuality READ showQuality WRITE setShowQuality NOTIFY changed)
    Q_PROPERTY(bool showViewers READ showViewers WRITE setShowViewers NOTIFY changed)
    Q_PROPERTY(bool showBattery READ showBattery WRITE setShowBattery NOTIFY changed)
    Q_PROPERTY(bool showConnection READ showConnection WRITE setShowConnection NOTIFY changed)

    Q_PROPERTY(int rotationQuarterTurns READ rotationQuarterTurns WRITE setRotationQuarterTurns NOTIFY changed)
    Q_PROPERTY(bool flipHorizontal READ flipHorizontal WRITE setFlipHorizontal NOTIFY changed)
    Q_PROPERTY(bool flipVertical READ flipVertical WRITE setFlipVertical NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY changed)
    Q_PROPERTY(double contrast READ contrast WRITE setContrast NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY changed)
    Q_PROPERTY(bool enablePinchZoom READ enablePinchZoom WRITE setEnablePinchZoom NOTIFY changed)
    Q_PROPERTY(double cameraZoom READ cameraZoom WRITE setCameraZoom NOTIFY changed)

public:
    explicit ViewerSettingsSheetState(QObject *parent = nullptr);

    ViewerScreenState *screenState() const;
    void setScreenState(ViewerScreenState *screen);
    /// The sheet is opening: display flags, image settings and rates as the screen has them now.
    Q_INVOKABLE void copyFromScreen();

    QStringList tabKeys() const { return { "display", "orientation", "videoTuning", "statistics" }; }
    StreamStatisticsModel *statistics() { return &_statistics; }

    bool showQuality() const { return _display.showQuality; }
    bool showViewers() const { return _display.showViewers; }
    bool showBattery() const { return _display.showBattery; }
    bool showConnection() const { return _display.showConnection; }
    void setShowQuality(bool on) { _setDisplay(&ViewerScreenOptions::showQuality, on); }
    void setShowViewers(bool on) { _setDisplay(&ViewerScreenOptions::showViewers, on); }
    void setShowBattery(bool on) { _setDisplay(&ViewerScreenOptions::showBattery, on); }
    void setShowConnection(bool on) { _setDisplay(&ViewerScreenOptions::showConnection, on); }

    const StreamVideoSettings &settings() const { return _settings; }
    int rotationQuarterTurns() const { return _settings.rotationQuarterTurns() & 3; }
    void setRotationQuarterTurns(int turns);
    bool flipHorizontal() const { return _settings.flipHorizontal(); }
    void setFlipHorizontal(bool on);
    bool flipVertical() const { return _settings.flipVertical(); }
    void setFlipVertical(bool on);
    double brightness() const { return _settings.brightness(); }
    void setBrightness(double value);
    double contrast() const { return _settings.contrast(); }
    void setContrast(double value);
    double saturation() const { return _settings.saturation(); }
    void setSaturation(double value);
    bool enablePinchZoom() const { return _settings.enablePinchZoom(); }
    /// Off also sets the zoom to 1.0; on keeps the zoom.
    void setEnablePinchZoom(bool on);
    double cameraZoom() const { return _settings.cameraZoom(); }
    /// Ignored while pinch zoom is off.
    void setCameraZoom(double zoom);

    /// Default image settings, all of them (zones, motion area, zoom and focus included); the display stays.
    Q_INVOKABLE void reset();
    /// What Apply sends: the keys the user changed here in the record's order, all of them after Reset.
    Json changes() const;
    /// The screen takes the edits, then the camera is told them; nothing is sent when nothing changed (a custom
    /// server's camera gets its explanation instead). Ends with applied().
    Q_INVOKABLE void apply();

Q_SIGNALS:
    void screenStateChanged();
    void changed();
    /// The view closes the sheet.
    void applied();

private:
    void _setDisplay(bool ViewerScreenOptions::*field, bool on);
    void _replaceSettings(const StreamVideoSettings &settings);

    QPointer<ViewerScreenState> _screen;
    ViewerScreenOptions _display; ///< only the four display fields are the sheet's
    StreamVideoSettings _initial;
    StreamVideoSettings _settings;
    bool _resetPressed = false;
    StreamStatisticsModel _statistics { this };
};
