#pragma once

#include <algorithm>

#include <QRectF>
#include <QString>

/**
 * Pieces that first-run coach overlays share: a clamp that, in a window too small for its bounds to leave room
 * (lower bound above the upper), keeps the lower one, so a card's top-left stays on screen; and the backdrop's
 * outline, the full rectangle with a rounded hole, for an odd-even fill.
 */
namespace CoachGeometry {

inline double clampPreferLow(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

/// SVG path data: the rectangle 0,0,width,height and, inside it, `hole` with corner `radius`.
QString backdropPath(double width, double height, const QRectF &hole, double radius);

} // namespace CoachGeometry
