/*
 * Computes the frame around the coach's target and the top edge of its card from plain numbers,
 * keeping no state.
 */
#include "features/home/home_coach_geometry.h"

#include "shared/widgets/coach_geometry.h"

namespace HomeCoachGeometry {

namespace {
constexpr double kEdgeGap = 12;
constexpr double kTargetGap = 18;
constexpr double kBottomGap = 110;
} // namespace

double assumedCardHeight(int step)
{
    return step == 1 ? 210 : 190;
}

QRectF frame(const QRectF &target, bool inOverlay)
{
    const double g = inOverlay ? kOverlayGrowth : kScreenGrowth;
    return target.adjusted(-g, -g, g, g);
}

double cardTop(int step, double height, double topInset, double bottomInset, const std::optional<QRectF> &target,
    double cardHeight)
{
    if (step == 1)
        return topInset + kEdgeGap;
    if (target) {
        const double below = target->bottom() + kTargetGap;
        // With height 800, no insets and a 190 card the limit is 592: a frame ending at 500 puts
        // the card at 518, while one ending at 580 would need 598, so the card goes to 800 - 110 -
        // 190 = 500.
        if (below <= height - bottomInset - cardHeight - kTargetGap)
            return below;
    }
    return CoachGeometry::clampPreferLow(height - bottomInset - kBottomGap - cardHeight, topInset + kEdgeGap, height);
}

} // namespace HomeCoachGeometry
