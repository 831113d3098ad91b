#pragma once

#include <QRectF>
#include <QSizeF>

/**
 * Where the tracker tour puts its hole and card in a window of `window` logical pixels (no system insets on a
 * desktop): the hole is the target grown by 8; the card, 430 wide at most (280 at least), goes under the hole
 * when there is room for its 214 px or no more room above, else over it; on the first step it sits near the
 * bottom. In windows too small for the card it keeps its top-left inside.
 */
struct TrackerCoachGeometry
{
    static constexpr double kHoleMargin = 8;
    static constexpr double kCornerRadius = 22;
    static constexpr double kCardHeight = 214;
    static constexpr double kGap = 16;
    static constexpr double kCardMinWidth = 280;
    static constexpr double kCardMaxWidth = 430;
    static constexpr double kEdgeMargin = 12;
    static constexpr double kSideMargin = 16;
    static constexpr double kFirstStepBottom = 24;

    QRectF hole;
    double cardLeft = 0;
    double cardTop = 0;
    double cardWidth = 0;

    /// `target` in overlay coordinates; an empty one stands at the origin.
    static TrackerCoachGeometry compute(int step, const QRectF &target, const QSizeF &window);
    /// The list offset that places a target at `alignment` of the visible height: 0 top, 1 bottom.
    static double scrollOffset(double targetTop, double targetHeight, double viewportHeight, double contentHeight,
        double alignment);
};
