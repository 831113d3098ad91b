/*
 * Turns pointer positions and pinch scales into zoom and focus settings. A gesture begins with
 * start, which fixes the reference zoom and focus point; update then routes each step to zoomTo or
 * focusAt, which store the new settings before asking the camera to apply them.
 */
#include "features/streaming/capture/preview_zoom_gesture.h"

#include <algorithm>
#include <cmath>

QPointF PreviewZoomGesture::normalizedPoint(QPointF position, QSizeF size)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return QPointF(0.5, 0.5);
    return QPointF(
        std::clamp(position.x() / size.width(), 0.0, 1.0), std::clamp(position.y() / size.height(), 0.0, 1.0));
}

void PreviewZoomGesture::start(QPointF position, QSizeF previewSize)
{
    _zoomAtStart = _hooks.settings().cameraZoom();
    _lastFocusPoint = normalizedPoint(position, previewSize);
}

void PreviewZoomGesture::update(int pointerCount, double scale, QPointF position, QSizeF previewSize)
{
    if (!std::isfinite(scale))
        return;
    // The scale counts from the gesture's start, so steps do not compound: from zoom 2, scale 1.5
    // gives 3, and scale 3 is held at 5.
    if (pointerCount >= 2)
        zoomTo(std::clamp(_zoomAtStart * scale, 1.0, 5.0));
    else if (pointerCount == 1 && _hooks.settings().cameraZoom() > 1.01)
        focusAt(normalizedPoint(position, previewSize));
}

void PreviewZoomGesture::zoomTo(double zoom)
{
    const StreamVideoSettings settings = _hooks.settings();
    const double change = zoom - settings.cameraZoom();
    if (!std::isfinite(change) || change == 0 || std::abs(change) < 0.03)
        return;
    _hooks.setSettings(settings.copyWith({ .cameraZoom = zoom }));
    const QDateTime now = _hooks.now();
    if (_lastZoomAppliedAt.msecsTo(now) < _throttleMs)
        return;
    _lastZoomAppliedAt = now;
    _hooks.applyToCamera();
}

void PreviewZoomGesture::focusAt(QPointF point)
{
    // Measured from the last accepted point, so a slow drag adds up: two moves of 0.015 the same
    // way pass together.
    if (_lastFocusPoint && std::hypot(point.x() - _lastFocusPoint->x(), point.y() - _lastFocusPoint->y()) < 0.02)
        return;
    _lastFocusPoint = point;
    _hooks.setSettings(_hooks.settings().copyWith({ .cameraFocusX = point.x(), .cameraFocusY = point.y() }));
    _hooks.applyToCamera();
}
