#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QPointF>
#include <QSizeF>

#include "models/stream_video_settings.h"

/**
 * The preview's pinch and drag: two pointers zoom from the zoom the gesture started at (1 to 5 times), one pointer
 * inside a zoomed picture moves the focus point. Steps too small to see are let go (a zoom change under 0.03, a
 * focus move under 0.02 of the preview). The image settings follow every step at once, but a zoom reaches the
 * camera at most once per throttle period: a last small step waits for a later change.
 *
 * Lives on the UI thread, owned by the camera screen, which holds the image settings in force.
 */
class PreviewZoomGesture
{
public:
    struct Hooks
    {
        std::function<StreamVideoSettings()> settings; ///< the image settings in force
        std::function<void(const StreamVideoSettings &)> setSettings; ///< they change (the view follows)
        std::function<void()> applyToCamera; ///< the zoom and focus of the settings in force go to the camera
        std::function<QDateTime()> now;
    };

    explicit PreviewZoomGesture(Hooks hooks)
        : _hooks(std::move(hooks))
    {
    }

    void setThrottleMs(int ms) { _throttleMs = ms; }
    /// Positions are in the preview's pixels, `previewSize` its size.
    void start(QPointF position, QSizeF previewSize);
    void update(int pointerCount, double scale, QPointF position, QSizeF previewSize);
    void zoomTo(double zoom);
    /// `point` is normalised to the preview (0..1).
    void focusAt(QPointF point);

    const std::optional<QPointF> &lastFocusPoint() const { return _lastFocusPoint; }
    /// When a gesture's zoom last went to the camera.
    const QDateTime &lastZoomAppliedAt() const { return _lastZoomAppliedAt; }
    /// The centre for a preview without a size.
    static QPointF normalizedPoint(QPointF position, QSizeF size);

private:
    Hooks _hooks;
    int _throttleMs = 80;
    double _zoomAtStart = 1.0;
    QDateTime _lastZoomAppliedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    std::optional<QPointF> _lastFocusPoint;
};
