/*
 * Scores movement between two grey samples by comparing them pixel by pixel inside each zone and
 * keeping the highest result. motionDifferenceScore() checks the sample sizes first, then has
 * rectOf() turn a zone into pixels and motionDifferenceScoreForRect() compare them. That last step
 * reads the bytes without bounds checks, so it relies on the earlier two. Nothing is kept between
 * calls.
 */
#include "services/monitoring/motion_difference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MotionDifference {

PixelRect rectOf(const StreamVideoZone &zone, int width, int height)
{
    const StreamVideoZone z = zone.normalized();
    PixelRect rect;
    // Starts round down and ends round up, so a partly covered pixel counts: 0.26 to 0.49 of 10
    // columns gives [2, 5). Stopping the start at width - 1 leaves room for an end of at least
    // start + 1; both sizes must be positive for the clamp bounds to hold.
    rect.firstColumn = std::clamp(int(std::floor(z.left() * width)), 0, width - 1);
    rect.firstRow = std::clamp(int(std::floor(z.top() * height)), 0, height - 1);
    rect.endColumn = std::clamp(int(std::ceil((z.left() + z.width()) * width)), rect.firstColumn + 1, width);
    rect.endRow = std::clamp(int(std::ceil((z.top() + z.height()) * height)), rect.firstRow + 1, height);
    return rect;
}

double motionDifferenceScoreForRect(const QByteArray &current, const QByteArray &previous, int width, const PixelRect &rect)
{
    const qint64 columns = rect.endColumn - rect.firstColumn;
    const qint64 rows = rect.endRow - rect.firstRow;
    if (columns <= 0 || rows <= 0)
        return 0.0;
    const auto *now = reinterpret_cast<const uchar *>(current.constData());
    const auto *before = reinterpret_cast<const uchar *>(previous.constData());
    quint64 sum = 0;
    quint64 changed = 0;
    for (int y = rect.firstRow; y < rect.endRow; ++y) {
        const qsizetype row = qsizetype(y) * width;
        for (int x = rect.firstColumn; x < rect.endColumn; ++x) {
            const int d = std::abs(int(now[row + x]) - int(before[row + x]));
            sum += quint64(d);
            changed += d > kChangedAbove ? 1 : 0;
        }
    }
    const double n = double(columns * rows);
    const double meanScore = double(sum) / n / kMeanScale;
    const double changedScore = double(changed) / n * kChangedScale;
    // The mean catches a faint change everywhere, the share a strong one in a small area: a
    // quarter of the pixels moving by 40 gives max(10/42, 0.25 × 1.35), about 0.34.
    return std::clamp(std::max(meanScore, changedScore), 0.0, 1.0);
}

double motionDifferenceScore(const QByteArray &current, const QByteArray &previous, int width, int height,
    const QList<StreamVideoZone> &zones)
{
    const qsizetype pixels = qsizetype(width) * height;
    if (width <= 0 || height <= 0 || current.size() != pixels || previous.size() != pixels)
        return 0.0;
    double best = 0.0;
    for (const StreamVideoZone &zone : zones)
        best = std::max(best, motionDifferenceScoreForRect(current, previous, width, rectOf(zone, width, height)));
    return std::clamp(best, 0.0, 1.0);
}

} // namespace MotionDifference
