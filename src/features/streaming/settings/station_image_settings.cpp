#include "features/streaming/settings/station_image_settings.h"

#include "platform/media/capture_pipeline.h"

StationImageSettings::StationImageSettings(Camera camera, QObject *parent)
    : QObject(parent)
    , _camera(std::move(camera))
{
}

void StationImageSettings::takeStored(const StreamVideoSettings &settings)
{
    _settings = settings;
    Q_EMIT changed();
    // Cameras without zoom or focus control just keep their own.
    applyToCamera(false);
}

void StationImageSettings::set(const StreamVideoSettings &settings)
{
    _settings = settings;
    Q_EMIT changed();
}

void StationImageSettings::apply(const Json &options, bool reportZoomFailure)
{
    Json merged = _settings.toJson();
    if (options.is_object()) {
        for (const auto &[key, value] : options.items())
            merged[key] = value;
    }
    // The reader clamps every value to its range and ignores unknown keys; a wrong type ends here, unchanged.
    _settings = StreamVideoSettings::fromJson(merged);
    applyToCamera(reportZoomFailure);
    // In force until the screen closes, also when they cannot be stored: only the next start would not have them.
    _camera.store(_settings);
    Q_EMIT changed();
}

bool StationImageSettings::applyToCamera(bool reportFailure)
{
    CapturePipeline &capture = *_camera.capture;
    if (!capture.hasCamera())
        return true;
    const bool pinch = _settings.enablePinchZoom();
    const double zoom = pinch ? _settings.cameraZoom() : 1.0;
    // A camera without a zoom control already shows zoom 1; only a zoom it cannot make is worth a message.
    const bool applied = capture.setZoom(zoom) || zoom <= 1.0;
    if (pinch) {
        // Desktop cameras meter and focus on the whole picture: a point they cannot take is not a zoom failure.
        capture.setFocusPoint(_settings.cameraFocusX(), _settings.cameraFocusY());
        capture.setExposurePoint(_settings.cameraFocusX(), _settings.cameraFocusY());
    }
    if (!applied && reportFailure)
        _camera.zoomRefused();
    return applied;
}

QString StationImageSettings::zoomBadgeText() const
{
    if (!zoomedIn())
        return {};
    return QString::number(cameraZoom(), 'f', 1) + QLatin1Char('x');
}
