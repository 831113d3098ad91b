#pragma once

#include <optional>

#include <QRectF>

/**
 * Where the home coach puts its frame and its card. The card's height is not known before it is laid out, so
 * each step assumes one; the card then sits under the start button when that leaves room above the bottom edge,
 * else a fixed distance above the bottom, and on the second step at the top.
 */
namespace HomeCoachGeometry {

/// Growth of the frame around the target: in the overlay's coordinates, or in the screen's when the overlay has
/// no box yet.
constexpr double kOverlayGrowth = 14;
constexpr double kScreenGrowth = 12;

double assumedCardHeight(int step);

/// The target's box grown on every side.
QRectF frame(const QRectF &target, bool inOverlay);

/// The card's top. `target` is the grown frame, none while the target is not laid out. In a window lower than
/// the top inset plus 12 the bounds cross; the card then keeps to the top bound.
double cardTop(int step, double height, double topInset, double bottomInset, const std::optional<QRectF> &target,
    double cardHeight);

} // namespace HomeCoachGeometry
