/*
 * Stateless conversions from pointer positions and drags to picture fractions, motion areas and
 * zones. Points should pass through normalizedOffset first, because the other functions work in
 * fractions of the picture.
 */
#include "widgets/editor_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

double fraction(double value, double extent)
{
    // Written as a negation so that a NaN extent is caught along with zero and negative ones.
    if (!(extent > 0) || std::isnan(value))
        return 0.0;
    return std::clamp(value / extent, 0.0, 1.0);
}

double sideLength(double distance)
{
    return std::clamp(distance, StreamVideoZone::kMinSize, 1.0);
}

} // namespace

QPointF normalizedOffset(const QPointF &point, const QSizeF &size)
{
    return QPointF(fraction(point.x(), size.width()), fraction(point.y(), size.height()));
}

StreamVideoSettings motionAreaFromDrag(const StreamVideoSettings &settings, const QPointF &start,
                                       const QPointF &current)
{
    StreamVideoSettings::Changes changes;
    // The area starts at the smaller coordinates, so a drag shorter than the minimum side grows
    // right and down from there.
    changes.motionRegionLeft = std::min(start.x(), current.x());
    changes.motionRegionTop = std::min(start.y(), current.y());
    changes.motionRegionWidth = sideLength(std::abs(start.x() - current.x()));
    changes.motionRegionHeight = sideLength(std::abs(start.y() - current.y()));
    return settings.copyWith(changes);
}

StreamVideoZone squareFromDrag(const QPointF &start, const QPointF &end)
{
    // From (0.5, 0.5) to (0.3, 0.4) the side is 0.2, and left and top both become 0.3.
    const double side = sideLength(std::max(std::abs(start.x() - end.x()), std::abs(start.y() - end.y())));
    const double left = start.x() <= end.x() ? start.x() : start.x() - side;
    const double top = start.y() <= end.y() ? start.y() : start.y() - side;
    return StreamVideoZone(left, top, side, side).normalized();
}

int hitZoneIndex(const QList<StreamVideoZone> &zones, const QPointF &point)
{
    // The index is signed, so an empty list starts at −1 and skips the loop.
    for (qsizetype i = zones.size() - 1; i >= 0; --i) {
        const StreamVideoZone zone = zones[i].normalized();
        if (zone.left() <= point.x() && point.x() <= zone.left() + zone.width() && zone.top() <= point.y()
            && point.y() <= zone.top() + zone.height())
            return int(i);
    }
    return -1;
}
