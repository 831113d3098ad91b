#pragma once

#include <gst/gst.h>

#include <optional>

/// One message of the `level` element, in linear units (0..1 of full scale) for the first channel.
struct LevelReading
{
    double peak = 0;
    double rms = 0;
    double seconds = 0;

    /// The reading of a "level" element message; none for any other structure.
    static std::optional<LevelReading> from(const GstStructure *structure);
};
