/*
 * Turns the structure of a `level` bus message into linear peak and rms values for a meter. Each
 * field is read in dB for the first channel, with missing or unusable data replaced by a very low
 * level, and then converted to an amplitude between 0 and 1.
 */
#include "platform/media/level_reading.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in for silence: linear() turns it into 10^-35, zero for any meter, with no special case.
constexpr double kSilenceDb = -700.0;

// level posts its per-channel values as a GValueArray (dB); the first channel is enough for a mono meter.
double firstChannelDb(const GstStructure *structure, const char *field)
{
    const GValue *value = gst_structure_get_value(structure, field);
    if (!value || !G_VALUE_HOLDS_BOXED(value))
        return kSilenceDb;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (!G_VALUE_HOLDS(value, g_value_array_get_type()))
        return kSilenceDb;
    auto *array = static_cast<GValueArray *>(g_value_get_boxed(value));
    if (!array || array->n_values == 0)
        return kSilenceDb;
    const double db = g_value_get_double(g_value_array_get_nth(array, 0));
    G_GNUC_END_IGNORE_DEPRECATIONS
    return std::isfinite(db) ? db : kSilenceDb;
}

// Amplitude ratio, hence the division by 20: -20 dB gives 0.1 and 0 dB gives 1.0. Levels above 0
// dB are held at 1.
double linear(double db)
{
    return std::clamp(std::pow(10.0, db / 20.0), 0.0, 1.0);
}

} // namespace

std::optional<LevelReading> LevelReading::from(const GstStructure *structure)
{
    if (!structure || !gst_structure_has_name(structure, "level"))
        return std::nullopt;
    LevelReading reading;
    reading.peak = linear(firstChannelDb(structure, "peak"));
    reading.rms = linear(firstChannelDb(structure, "rms"));
    guint64 durationNs = 0;
    // A message without a duration is still a valid reading; its `seconds` stays 0.
    if (gst_structure_get_uint64(structure, "duration", &durationNs))
        reading.seconds = double(durationNs) / double(GST_SECOND);
    return reading;
}
