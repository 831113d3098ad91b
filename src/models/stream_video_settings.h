#pragma once

#include <optional>

#include <QList>

#include "models/json_support.h"

/**
 * One rectangle in frame coordinates (fractions of the frame, origin at the top left), used for danger zones.
 * The constructor keeps the values as given; normalized() brings them into range.
 */
class StreamVideoZone
{
public:
    static constexpr double kMinSize = 0.05;

    StreamVideoZone() = default;
    StreamVideoZone(double left, double top, double width, double height)
        : _left(left)
        , _top(top)
        , _width(width)
        , _height(height)
    {
    }

    double left() const { return _left; }
    double top() const { return _top; }
    double width() const { return _width; }
    double height() const { return _height; }

    /// Width and height in 0.05..1, then left and top such that the zone lies inside the frame.
    StreamVideoZone normalized() const;

    Json toJson() const;
    /// Strict numbers; absent or null keys read as left 0, top 0, width 0.2, height 0.2. Returns the zone normalised.
    static StreamVideoZone fromJson(const Json &object);
    /// A value that is not an array gives no zones; array items that are not objects are skipped. Not capped here.
    static QList<StreamVideoZone> listFromJson(const Json &value);

    bool operator==(const StreamVideoZone &other) const = default;

private:
    double _left = 0.0;
    double _top = 0.0;
    double _width = 0.2;
    double _height = 0.2;
};

/**
 * The camera's image settings: rotation and flips, picture adjustments, motion area, danger zones, zoom and focus.
 * Every way of making a value (constructor, fromJson, copyWith) clamps all fields, so a value is always in range.
 */
class StreamVideoSettings
{
public:
    static constexpr int kMaxDangerZones = 12;

    /// Every field, in the order toJson writes them; unnamed fields keep their defaults.
    struct Fields
    {
        int rotationQuarterTurns = 0;
        bool flipHorizontal = false;
        bool flipVertical = false;
        double brightness = 1.0;
        double contrast = 1.0;
        double saturation = 1.0;
        double motionRegionLeft = 0.0;
        double motionRegionTop = 0.0;
        double motionRegionWidth = 1.0;
        double motionRegionHeight = 1.0;
        bool dangerZoneEnabled = false;
        QList<StreamVideoZone> dangerZones {};
        bool enablePinchZoom = true;
        double cameraZoom = 1.0;
        double cameraFocusX = 0.5;
        double cameraFocusY = 0.5;

        bool operator==(const Fields &other) const = default;
    };

    /// The values copyWith replaces; fields left empty are copied.
    struct Changes
    {
        std::optional<int> rotationQuarterTurns {};
        std::optional<bool> flipHorizontal {};
        std::optional<bool> flipVertical {};
        std::optional<double> brightness {};
        std::optional<double> contrast {};
        std::optional<double> saturation {};
        std::optional<double> motionRegionLeft {};
        std::optional<double> motionRegionTop {};
        std::optional<double> motionRegionWidth {};
        std::optional<double> motionRegionHeight {};
        std::optional<bool> dangerZoneEnabled {};
        std::optional<QList<StreamVideoZone>> dangerZones {};
        std::optional<bool> enablePinchZoom {};
        std::optional<double> cameraZoom {};
        std::optional<double> cameraFocusX {};
        std::optional<double> cameraFocusY {};
    };

    StreamVideoSettings() = default; ///< the default record
    explicit StreamVideoSettings(const Fields &fields);

    int rotationQuarterTurns() const { return _f.rotationQuarterTurns; }
    bool flipHorizontal() const { return _f.flipHorizontal; }
    bool flipVertical() const { return _f.flipVertical; }
    double brightness() const { return _f.brightness; }
    double contrast() const { return _f.contrast; }
    double saturation() const { return _f.saturation; }
    double motionRegionLeft() const { return _f.motionRegionLeft; }
    double motionRegionTop() const { return _f.motionRegionTop; }
    double motionRegionWidth() const { return _f.motionRegionWidth; }
    double motionRegionHeight() const { return _f.motionRegionHeight; }
    bool dangerZoneEnabled() const { return _f.dangerZoneEnabled; }
    const QList<StreamVideoZone> &dangerZones() const { return _f.dangerZones; }
    bool enablePinchZoom() const { return _f.enablePinchZoom; }
    double cameraZoom() const { return _f.cameraZoom; }
    double cameraFocusX() const { return _f.cameraFocusX; }
    double cameraFocusY() const { return _f.cameraFocusY; }

    /// The given values replace the current ones; then every field is clamped.
    StreamVideoSettings copyWith(const Changes &changes) const;

    Json toJson() const;
    /**
     * Null gives the default record; an object is read key by key over the defaults (a partial object keeps the
     * defaults for the rest). Strict numbers and flags; "rotation" is read when "rotationQuarterTurns" is absent.
     * Raises JsonTypeError on a wrong type, or when `value` is neither null nor an object.
     */
    static StreamVideoSettings fromJson(const Json &value);

    bool operator==(const StreamVideoSettings &other) const = default;

private:
    static Fields clamped(Fields fields);

    Fields _f;
};
