/*
 * Keeps the image settings and danger zones in range and converts them to and from JSON. Reading
 * gathers the keys it finds into a Changes, which copyWith lays over a default record; the
 * constructor taking Fields then runs clamped, so stored values and edits meet the same limits.
 * Sizes are limited before positions, because the size decides how much room a position has.
 */
#include "models/stream_video_settings.h"

#include <algorithm>
#include <cmath>

#include "models/optional_change.h"

namespace {

// std::clamp with the bounds checked first: a motion area or zone of full size leaves 0..0 for its position.
double clampTo(double value, double low, double high)
{
    // std::clamp is undefined when high is below low; raising high to low makes low win instead.
    return std::clamp(value, low, std::max(low, high));
}

// Rounded half away from zero, then its low two bits, for any finite JSON number (a huge one included).
int quarterTurnsOf(double value)
{
    // The remainder is taken on the double, so a value too large for an int is never cast. fmod
    // keeps the sign: -1 stays -1 and becomes 3 below, while 2.5 rounds to 3 and 5 gives 1.
    double turns = std::fmod(std::round(value), 4.0);
    if (turns < 0)
        turns += 4.0;
    return int(turns);
}

} // namespace

StreamVideoZone StreamVideoZone::normalized() const
{
    // An overhanging zone is moved, not shrunk: left 0.9 with width 0.3 becomes left 0.7 with the
    // width unchanged.
    const double width = clampTo(_width, kMinSize, 1.0);
    const double height = clampTo(_height, kMinSize, 1.0);
    return { clampTo(_left, 0.0, 1.0 - width), clampTo(_top, 0.0, 1.0 - height), width, height };
}

Json StreamVideoZone::toJson() const
{
    Json json = Json::object();
    json["left"] = _left;
    json["top"] = _top;
    json["width"] = _width;
    json["height"] = _height;
    return json;
}

StreamVideoZone StreamVideoZone::fromJson(const Json &object)
{
    // The defaults go in before normalising, so they also limit the position: left 0.9 without a
    // width gets width 0.2 and ends at left 0.8.
    const StreamVideoZone zone(JsonRead::number(object, "left").value_or(0.0),
        JsonRead::number(object, "top").value_or(0.0), JsonRead::number(object, "width").value_or(0.2),
        JsonRead::number(object, "height").value_or(0.2));
    return zone.normalized();
}

QList<StreamVideoZone> StreamVideoZone::listFromJson(const Json &value)
{
    QList<StreamVideoZone> zones;
    if (!value.is_array())
        return zones;
    // Each zone kept is already normalised by fromJson; the limit on their number is applied
    // later, in clamped.
    for (const Json &item : value) {
        if (item.is_object())
            zones.append(fromJson(item));
    }
    return zones;
}

StreamVideoSettings::StreamVideoSettings(const Fields &fields)
    : _f(clamped(fields))
{
}

StreamVideoSettings::Fields StreamVideoSettings::clamped(Fields f)
{
    // Both sizes must be final before the positions below, whose upper limits are computed from
    // them.
    f.motionRegionWidth = clampTo(f.motionRegionWidth, StreamVideoZone::kMinSize, 1.0);
    f.motionRegionHeight = clampTo(f.motionRegionHeight, StreamVideoZone::kMinSize, 1.0);
    f.motionRegionLeft = clampTo(clampTo(f.motionRegionLeft, 0.0, 1.0), 0.0, 1.0 - f.motionRegionWidth);
    f.motionRegionTop = clampTo(clampTo(f.motionRegionTop, 0.0, 1.0), 0.0, 1.0 - f.motionRegionHeight);

    QList<StreamVideoZone> zones;
    // std::as_const keeps the loop from detaching the shared QList, which would copy it.
    for (const StreamVideoZone &zone : std::as_const(f.dangerZones)) {
        const StreamVideoZone normal = zone.normalized();
        if (normal.width() < StreamVideoZone::kMinSize || normal.height() < StreamVideoZone::kMinSize)
            continue;
        // Zones past the limit are dropped silently in list order: of 15, the first 12 stay.
        if (zones.size() == kMaxDangerZones)
            break;
        zones.append(normal);
    }
    f.dangerZones = zones;

    // Turns wrap round instead of stopping at a limit: 5 becomes 1 and -1 becomes 3.
    f.rotationQuarterTurns &= 3;
    f.brightness = clampTo(f.brightness, 0.5, 1.5);
    f.contrast = clampTo(f.contrast, 0.5, 1.5);
    f.saturation = clampTo(f.saturation, 0.0, 2.0);
    f.cameraZoom = clampTo(f.cameraZoom, 1.0, 5.0);
    f.cameraFocusX = clampTo(f.cameraFocusX, 0.0, 1.0);
    f.cameraFocusY = clampTo(f.cameraFocusY, 0.0, 1.0);
    return f;
}

StreamVideoSettings StreamVideoSettings::copyWith(const Changes &c) const
{
    // All changes are put in before anything is clamped, so values that depend on each other are
    // judged together. From the default area (left 0, width 1), setting left and width both to 0.5
    // gives just that; clamping after each field would push left back to 0 while the width was
    // still 1. Setting left alone to 0.5 does leave it at 0.
    Fields f = _f;
    applyChange(f.rotationQuarterTurns, c.rotationQuarterTurns);
    applyChange(f.flipHorizontal, c.flipHorizontal);
    applyChange(f.flipVertical, c.flipVertical);
    applyChange(f.brightness, c.brightness);
    applyChange(f.contrast, c.contrast);
    applyChange(f.saturation, c.saturation);
    applyChange(f.motionRegionLeft, c.motionRegionLeft);
    applyChange(f.motionRegionTop, c.motionRegionTop);
    applyChange(f.motionRegionWidth, c.motionRegionWidth);
    applyChange(f.motionRegionHeight, c.motionRegionHeight);
    applyChange(f.dangerZoneEnabled, c.dangerZoneEnabled);
    applyChange(f.dangerZones, c.dangerZones);
    applyChange(f.enablePinchZoom, c.enablePinchZoom);
    applyChange(f.cameraZoom, c.cameraZoom);
    applyChange(f.cameraFocusX, c.cameraFocusX);
    applyChange(f.cameraFocusY, c.cameraFocusY);
    return StreamVideoSettings(f);
}

Json StreamVideoSettings::toJson() const
{
    // Starting from an array writes an empty list as [] and not as null.
    Json zones = Json::array();
    for (const StreamVideoZone &zone : _f.dangerZones)
        zones.push_back(zone.toJson());

    Json json = Json::object();
    json["rotationQuarterTurns"] = _f.rotationQuarterTurns & 3;
    json["flipHorizontal"] = _f.flipHorizontal;
    json["flipVertical"] = _f.flipVertical;
    json["brightness"] = _f.brightness;
    json["contrast"] = _f.contrast;
    json["saturation"] = _f.saturation;
    json["motionRegionLeft"] = _f.motionRegionLeft;
    json["motionRegionTop"] = _f.motionRegionTop;
    json["motionRegionWidth"] = _f.motionRegionWidth;
    json["motionRegionHeight"] = _f.motionRegionHeight;
    json["dangerZoneEnabled"] = _f.dangerZoneEnabled;
    json["dangerZones"] = std::move(zones);
    json["enablePinchZoom"] = _f.enablePinchZoom;
    json["cameraZoom"] = _f.cameraZoom;
    json["cameraFocusX"] = _f.cameraFocusX;
    json["cameraFocusY"] = _f.cameraFocusY;
    return json;
}

StreamVideoSettings StreamVideoSettings::fromJson(const Json &value)
{
    if (value.is_null())
        return {};
    if (!value.is_object())
        throw JsonTypeError(QStringLiteral("image settings must be a JSON object"));

    using namespace JsonRead;
    std::optional<double> turns = number(value, "rotationQuarterTurns");
    // Both keys go through quarterTurnsOf, so "rotation" also counts quarter turns, not degrees:
    // 90 would read as 2.
    if (!turns)
        turns = number(value, "rotation");

    Changes c;
    if (turns)
        c.rotationQuarterTurns = quarterTurnsOf(*turns);
    c.flipHorizontal = boolean(value, "flipHorizontal");
    c.flipVertical = boolean(value, "flipVertical");
    c.brightness = number(value, "brightness");
    c.contrast = number(value, "contrast");
    c.saturation = number(value, "saturation");
    c.motionRegionLeft = number(value, "motionRegionLeft");
    c.motionRegionTop = number(value, "motionRegionTop");
    c.motionRegionWidth = number(value, "motionRegionWidth");
    c.motionRegionHeight = number(value, "motionRegionHeight");
    c.dangerZoneEnabled = boolean(value, "dangerZoneEnabled");
    // Unlike the numbers and flags, a value of the wrong type here is no error: listFromJson turns
    // it into an empty list.
    if (const auto it = value.find("dangerZones"); it != value.end())
        c.dangerZones = StreamVideoZone::listFromJson(*it);
    c.enablePinchZoom = boolean(value, "enablePinchZoom");
    c.cameraZoom = number(value, "cameraZoom");
    c.cameraFocusX = number(value, "cameraFocusX");
    c.cameraFocusY = number(value, "cameraFocusY");
    // Nothing read above has been limited yet, apart from the turns and zones; copyWith does that,
    // so a stored brightness of 9 comes out as 1.5.
    return StreamVideoSettings().copyWith(c);
}
