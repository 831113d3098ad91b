#pragma once

#include <array>

class StreamVideoSettings;

/**
 * A 4 x 5 colour matrix, row by row (R, G, B, A outputs); each row is m0·R + m1·G + m2·B + m3·A + m4 with the
 * components and the offset m4 in 0..255 units.
 */
using StreamColorMatrix = std::array<double, 20>;

/**
 * The colour filter of the image settings: saturation mixes each colour with its luma grey
 * (Y = 0.213 R + 0.715 G + 0.072 B), contrast is a plain gain on every colour component (no re-centring on mid-grey)
 * and brightness adds (b − 1) × 255 to R, G and B. Alpha passes unchanged; (1, 1, 1) gives the identity.
 * Values are clamped again (saturation 0..2, contrast and brightness 0.5..1.5): callers may pass raw numbers.
 */
StreamColorMatrix streamColorMatrix(double brightness, double contrast, double saturation);
StreamColorMatrix streamColorMatrix(const StreamVideoSettings &settings);
