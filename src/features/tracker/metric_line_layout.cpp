/*
 * Works out the geometry of a line chart without drawing it: range gives padded value bounds,
 * width the chart's width, and compute turns them and the buckets into grid lines, points, labels
 * and backdrop. x comes from a bucket's index, y from where its value lies between low and high. A
 * bucket without a value gets no point but keeps its slot.
 */
#include "features/tracker/metric_line_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPlotTop = 8;
constexpr double kRightMargin = 10;
constexpr double kBottomRoom = 28;
constexpr double kSlotBoxWidth = 44;
constexpr double kLabelHeight = 14;
constexpr double kRangePad = 0.18;
constexpr qsizetype kAllLabelsBelow = 9;

} // namespace

std::optional<std::pair<double, double>> MetricLineLayout::range(const QList<TrackerMetricBucket> &buckets)
{
    std::optional<double> low;
    std::optional<double> high;
    for (const TrackerMetricBucket &bucket : buckets) {
        if (!bucket.primary)
            continue;
        low = std::min(low.value_or(*bucket.primary), *bucket.primary);
        high = std::max(high.value_or(*bucket.primary), *bucket.primary);
    }
    if (!low)
        return std::nullopt;
    // 18 % of a zero span would leave low equal to high, which compute draws on the bottom line.
    // Padded by 1, a flat 5 spans 4 to 6 and lies halfway up.
    if (*low == *high)
        return std::make_pair(*low - 1, *high + 1);
    // For values from 10 to 20 the pad is 1.8, giving 8.2 to 21.8.
    const double pad = (*high - *low) * kRangePad;
    return std::make_pair(*low - pad, *high + pad);
}

double MetricLineLayout::width(double available, qsizetype slots)
{
    return std::max(available, double(slots) * kSlotWidthPx);
}

QString MetricLineLayout::_formatValue(double value, const QString &unit)
{
    // The unrounded value decides, so 9.96 gives "10.0" while 10.4 gives "10".
    const QString text = std::abs(value) >= 10 ? QString::number(std::round(value), 'f', 0)
                                               : QString::number(value, 'f', 1);
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

MetricLineLayout MetricLineLayout::compute(const QList<TrackerMetricBucket> &buckets, double low, double high,
    double w, double h, const QString &unit, double axisTextWidth, double axisLeft)
{
    MetricLineLayout layout;
    layout.axisWidth = std::max(kAxisWidthPx, std::ceil(axisTextWidth));
    const double plotLeft = layout.axisWidth + kAxisGapPx;
    const double bottom = h - kBottomRoom;
    const double plotWidth = w - plotLeft - kRightMargin;
    const qsizetype n = buckets.size();
    // With h = 138 the bottom is 110 and the lines lie at 8, 42, 76 and 110.
    for (int i = 0; i < 4; ++i)
        layout.gridY.append(kPlotTop + i * (bottom - kPlotTop) / 3);
    layout.gridLeft = plotLeft;
    layout.gridRight = w - kRightMargin;

    const auto xOf = [&](qsizetype i) {
        // A single slot is centred, which also avoids dividing by n - 1 = 0.
        return n == 1 ? plotLeft + plotWidth / 2 : plotLeft + double(i) * plotWidth / double(n - 1);
    };
    const double span = high - low;
    for (qsizetype i = 0; i < n; ++i) {
        if (!buckets[i].primary)
            continue;
        const double t = span != 0 ? std::clamp((*buckets[i].primary - low) / span, 0.0, 1.0) : 0.0;
        layout.points.append(QPointF(xOf(i), bottom - t * (bottom - kPlotTop)));
    }

    // The limit keeps the axis boxes within the chart; the inner max keeps the bounds of clamp in
    // order when w is less than plotLeft.
    const double axisX = std::clamp(axisLeft, 0.0, std::max(0.0, w - plotLeft));
    // The painter takes labels 0 and 1 as the axis labels, so these two must be appended first.
    layout.labels.append({ _formatValue(high, unit), QRectF(axisX, 6, layout.axisWidth, kLabelHeight), true });
    layout.labels.append({ _formatValue(low, unit), QRectF(axisX, bottom - 12, layout.axisWidth, kLabelHeight), true });
    if (axisX > 0)
        layout.axisBackdrop = QRectF(axisX, 0, plotLeft - kAxisGapPx / 2, bottom + kAxisGapPx);
    for (qsizetype i = 0; i < n; ++i) {
        // Nine slots keep labels 0, 2, 4, 6 and 8; eight slots keep all of theirs.
        if (n >= kAllLabelsBelow && i % 2 != 0)
            continue;
        layout.labels.append(
            { buckets[i].label, QRectF(xOf(i) - kSlotBoxWidth / 2, bottom + 8, kSlotBoxWidth, kLabelHeight) });
    }
    return layout;
}
