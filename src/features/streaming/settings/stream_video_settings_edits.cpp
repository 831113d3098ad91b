/*
 * Applies the rules that tie image settings together when one of them is edited, and works out
 * which keys an edit has to send. The functions keep no state: each takes finished records and
 * returns a new value, and changes() compares the JSON forms of two records.
 */
#include "features/streaming/settings/stream_video_settings_edits.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Image-settings keys that only mean something together: when one of them changed, all of them are sent.
const std::array<std::vector<const char *>, 4> kKeyGroups { {
    { "motionRegionLeft", "motionRegionTop", "motionRegionWidth", "motionRegionHeight" },
    { "dangerZoneEnabled", "dangerZones" },
    { "enablePinchZoom", "cameraZoom" },
    { "cameraFocusX", "cameraFocusY" },
} };

} // namespace

StreamVideoSettings StreamVideoSettingsEdits::withPinchZoom(const StreamVideoSettings &settings, bool on)
{
    StreamVideoSettings::Changes changes { .enablePinchZoom = on };
    if (!on)
        changes.cameraZoom = 1.0;
    return settings.copyWith(changes);
}

StreamVideoSettings StreamVideoSettingsEdits::withCameraZoom(const StreamVideoSettings &settings, double zoom)
{
    return settings.enablePinchZoom() ? settings.copyWith({ .cameraZoom = zoom }) : settings;
}

Json StreamVideoSettingsEdits::changes(const StreamVideoSettings &before, const StreamVideoSettings &after)
{
    const Json old = before.toJson();
    const Json now = after.toJson();
    Json changes = Json::object();
    for (const auto &[key, value] : now.items()) {
        if (!old.contains(key) || old.at(key) != value)
            changes[key] = value;
    }
    // Example: only cameraFocusX moves, from 0.5 to 0.7. The loop above records that key alone,
    // and this one adds cameraFocusY with its unchanged value. The lookup with at() throws for a
    // missing key, so toJson() has to write every key named in kKeyGroups.
    for (const auto &group : kKeyGroups) {
        const bool touched = std::any_of(group.begin(), group.end(), [&](const char *key) { return changes.contains(key); });
        if (!touched)
            continue;
        for (const char *key : group)
            changes[key] = now.at(key);
    }
    // Keep the record's own key order, so the JSON reads like the record's.
    Json ordered = Json::object();
    for (const auto &[key, value] : now.items()) {
        if (changes.contains(key))
            ordered[key] = changes.at(key);
    }
    return ordered;
}
