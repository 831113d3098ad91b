#pragma once

#include "models/json_support.h"
#include "models/stream_video_settings.h"

/**
 * The rules that the camera's and the viewer's settings sheets share when they edit the camera's image settings,
 * and what such an edit changed. The camera merges partial options over its own, so an edit sends only what the
 * user touched: keys nobody touched keep whatever the camera (or another viewer) set meanwhile.
 */
namespace StreamVideoSettingsEdits {

/// Pinch zoom on keeps the zoom; off also brings the zoom back to 1.0.
StreamVideoSettings withPinchZoom(const StreamVideoSettings &settings, bool on);
/// The zoom moves only while pinch zoom is on (its slider is disabled otherwise).
StreamVideoSettings withCameraZoom(const StreamVideoSettings &settings, double zoom);

/**
 * The keys whose values differ between `before` and `after`, with the values of `after`, in the record's own key
 * order. Keys that only make sense together travel together: the four of the motion area, danger zones with their
 * switch, zoom with pinch zoom, both focus coordinates.
 */
Json changes(const StreamVideoSettings &before, const StreamVideoSettings &after);

} // namespace StreamVideoSettingsEdits
