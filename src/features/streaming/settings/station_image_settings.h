#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "models/json_support.h"
#include "models/stream_video_settings.h"

class CapturePipeline;

/**
 * The image settings in force on the camera station: the picture adjustments the preview shows (rotation, flips,
 * brightness, contrast, saturation) and the zoom and focus point the camera takes. A viewer's "stream_settings"
 * command and an applied settings sheet lay their keys over them; the new settings are stored with the monitor
 * settings, so that the next start begins with them. A camera without zoom or focus control keeps its own.
 *
 * Lives on the UI thread, owned by the camera screen, which says where the camera is and how a refused zoom is
 * shown. The preview reads it directly; `changed` follows every change.
 */
class StationImageSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the camera screen")
    Q_PROPERTY(bool pinchZoomEnabled READ pinchZoomEnabled NOTIFY changed)
    Q_PROPERTY(double cameraZoom READ cameraZoom NOTIFY changed)
    Q_PROPERTY(bool zoomedIn READ zoomedIn NOTIFY changed)
    Q_PROPERTY(QString zoomBadgeText READ zoomBadgeText NOTIFY changed)
    Q_PROPERTY(int rotationQuarterTurns READ rotationQuarterTurns NOTIFY changed)
    Q_PROPERTY(bool flipHorizontal READ flipHorizontal NOTIFY changed)
    Q_PROPERTY(bool flipVertical READ flipVertical NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness NOTIFY changed)
    Q_PROPERTY(double contrast READ contrast NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation NOTIFY changed)

public:
    struct Camera
    {
        CapturePipeline *capture;
        std::function<void()> zoomRefused; ///< tells the user the camera cannot make that zoom
        /// Stores the settings with the monitor settings; a write that fails is reported there, not raised.
        std::function<void(const StreamVideoSettings &)> store;
    };
    /// Above this the zoom badge shows and a one-finger drag pans.
    static constexpr double kZoomedInAbove = 1.01;

    explicit StationImageSettings(Camera camera, QObject *parent = nullptr);

    const StreamVideoSettings &settings() const { return _settings; }
    /// The stored settings as the session starts; the camera takes their zoom and focus, silently.
    void takeStored(const StreamVideoSettings &settings);
    /// A step of the preview's gesture: in force at once, not stored.
    void set(const StreamVideoSettings &settings);
    /// Lays image-settings keys over the settings in force, clamps them, applies zoom and focus and stores them.
    /// `reportZoomFailure`: a zoom the camera cannot make is shown. A value of another type leaves them unchanged.
    void apply(const Json &options, bool reportZoomFailure);
    /// The zoom and focus of the settings in force go to the camera; false (reported when asked to) when it
    /// refused the zoom.
    bool applyToCamera(bool reportFailure);

    bool pinchZoomEnabled() const { return _settings.enablePinchZoom(); }
    double cameraZoom() const { return _settings.cameraZoom(); }
    bool zoomedIn() const { return cameraZoom() > kZoomedInAbove; }
    /// "2.5x" with one decimal while zoomed in, else empty.
    QString zoomBadgeText() const;
    int rotationQuarterTurns() const { return _settings.rotationQuarterTurns(); }
    bool flipHorizontal() const { return _settings.flipHorizontal(); }
    bool flipVertical() const { return _settings.flipVertical(); }
    double brightness() const { return _settings.brightness(); }
    double contrast() const { return _settings.contrast(); }
    double saturation() const { return _settings.saturation(); }

Q_SIGNALS:
    void changed();

private:
    Camera _camera;
    StreamVideoSettings _settings;
};
