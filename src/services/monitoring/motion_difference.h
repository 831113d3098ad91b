#pragma once

#include <QByteArray>
#include <QList>

#include "models/stream_video_settings.h"

/**
 * How much two grey samples of the same size differ inside rectangles of the picture. A pixel counts as changed when
 * its grey value moved by more than 18; a rectangle's score is the larger of its mean difference ÷ 42 and its share
 * of changed pixels × 1.35, limited to 0..1. So a uniform change of 19 or more scores 1 (camera noise stays far
 * below), while a uniform drift of 10 scores 10/42.
 */
namespace MotionDifference {

constexpr int kChangedAbove = 18;
constexpr double kMeanScale = 42.0;
constexpr double kChangedScale = 1.35;

/// A pixel rectangle: columns [firstColumn, endColumn) and rows [firstRow, endRow).
struct PixelRect
{
    int firstColumn = 0;
    int endColumn = 0;
    int firstRow = 0;
    int endRow = 0;

    bool operator==(const PixelRect &other) const = default;
};

/// The pixels a zone covers in a width × height picture, after normalising the zone; at least one pixel.
PixelRect rectOf(const StreamVideoZone &zone, int width, int height);

/// The score of one rectangle of two samples `width` pixels wide; 0 for an empty rectangle. The caller keeps the
/// rectangle inside both samples.
double motionDifferenceScoreForRect(const QByteArray &current, const QByteArray &previous, int width, const PixelRect &rect);

/// The largest zone score, in 0..1; 0 for no zones or samples that do not hold width × height pixels.
double motionDifferenceScore(const QByteArray &current, const QByteArray &previous, int width, int height,
    const QList<StreamVideoZone> &zones);

} // namespace MotionDifference
