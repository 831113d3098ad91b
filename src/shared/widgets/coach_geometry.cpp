/*
 * Writes the coach backdrop as SVG path text: the outer rectangle first, then the rounded hole as
 * a second closed outline.
 */
#include "shared/widgets/coach_geometry.h"

#include <algorithm>

namespace CoachGeometry {

QString backdropPath(double width, double height, const QRectF &hole, double radius)
{
    const auto n = [](double v) { return QString::number(v, 'f', 2); };
    QString path = QStringLiteral("M0 0H%1V%2H0Z").arg(n(width), n(height));
    if (hole.width() <= 0 || hole.height() <= 0)
        return path;
    // Corners may take at most half of each side: a 100 by 40 hole with radius 30 gets 20.
    const double r = std::min({ radius, hole.width() / 2, hole.height() / 2 });
    const double l = hole.left();
    const double t = hole.top();
    const double rt = hole.right();
    const double b = hole.bottom();
    // Both outlines run clockwise, so a non-zero fill would cover the hole.
    path += QStringLiteral("M%1 %2H%3A%4 %4 0 0 1 %5 %6V%7A%4 %4 0 0 1 %8 %9H%10A%4 %4 0 0 1 %11 %12V%13A%4 %4 0 0 1 %1 %2Z")
                .arg(n(l + r), n(t), n(rt - r), n(r), n(rt), n(t + r), n(b - r), n(rt - r), n(b))
                .arg(n(l + r), n(l), n(b - r), n(t + r));
    return path;
}

} // namespace CoachGeometry
