/*
 * Builds one colour matrix that applies saturation, then contrast, then brightness. The inputs are
 * first made finite and brought into range, and the settings overload passes its values through
 * the same path.
 */
#include "widgets/stream_color_matrix.h"

#include <algorithm>
#include <cmath>

#include "models/stream_video_settings.h"

namespace {

constexpr double kLumaRed = 0.213;
constexpr double kLumaGreen = 0.715;
constexpr double kLumaBlue = 0.072;

double clampedOr(double value, double low, double high, double fallback)
{
    // A NaN would poison every pixel; treat it as the neutral value.
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

} // namespace

StreamColorMatrix streamColorMatrix(double brightness, double contrast, double saturation)
{
    const double s = clampedOr(saturation, 0.0, 2.0, 1.0);
    const double k = clampedOr(contrast, 0.5, 1.5, 1.0);
    const double b = clampedOr(brightness, 0.5, 1.5, 1.0);
    // Brightness 1.2 adds 51 to each colour; contrast does not scale this offset.
    const double o = (b - 1.0) * 255.0;
    // The luma weights sum to 1, so each colour row sums to k and greys stay grey at any
    // saturation. With s = 0.5 and k = 1 the red row is 0.6065, 0.3575, 0.036.
    const double r = kLumaRed * (1.0 - s) * k;
    const double g = kLumaGreen * (1.0 - s) * k;
    const double bl = kLumaBlue * (1.0 - s) * k;
    const double d = s * k;
    return {
        r + d, g,      bl,     0, o,
        r,     g + d,  bl,     0, o,
        r,     g,      bl + d, 0, o,
        0,     0,      0,      1, 0,
    };
}

StreamColorMatrix streamColorMatrix(const StreamVideoSettings &settings)
{
    return streamColorMatrix(settings.brightness(), settings.contrast(), settings.saturation());
}
