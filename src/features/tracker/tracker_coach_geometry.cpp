/*
 * Places the tour's hole around a target and the card below or above it, then keeps the card
 * within the window's margins; scrollOffset() separately works out how far to scroll to bring a
 * target into view.
 */
#include "features/tracker/tracker_coach_geometry.h"

#include <algorithm>

#include "shared/widgets/coach_geometry.h"

TrackerCoachGeometry TrackerCoachGeometry::compute(int step, const QRectF &target, const QSizeF &window)
{
    using CoachGeometry::clampPreferLow;
    TrackerCoachGeometry g;
    const QRectF base = target.width() > 0 && target.height() > 0 ? target : QRectF();
    g.hole = base.adjusted(-kHoleMargin, -kHoleMargin, kHoleMargin, kHoleMargin);
    const double w = window.width();
    const double h = window.height();
    g.cardWidth = std::clamp(w - 2 * kSideMargin, kCardMinWidth, kCardMaxWidth);

    const double below = h - g.hole.bottom();
    const double above = g.hole.top();
    // In a window 800 high with a hole from 500 to 600, 200 px below are too few and 500 above are
    // more, so the card's top is 500 - 214 - 16 = 270.
    double top = below >= kCardHeight || above <= below ? g.hole.bottom() + kGap : g.hole.top() - kCardHeight - kGap;
    if (step == 0)
        top = h - kCardHeight - kFirstStepBottom;
    g.cardTop = clampPreferLow(top, kEdgeMargin, h - kCardHeight - kEdgeMargin);
    g.cardLeft = clampPreferLow(g.hole.center().x() - g.cardWidth / 2, kSideMargin, w - g.cardWidth - kSideMargin);
    return g;
}

double TrackerCoachGeometry::scrollOffset(
    double targetTop, double targetHeight, double viewportHeight, double contentHeight, double alignment)
{
    const double wanted = targetTop - alignment * (viewportHeight - targetHeight);
    // The inner max keeps the upper bound from falling below 0 when the content is shorter than
    // the viewport, as std::clamp requires ordered bounds.
    return std::clamp(wanted, 0.0, std::max(0.0, contentHeight - viewportHeight));
}
