#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "features/tracker/tracker_chart_series.h"

/**
 * Where the tracker's line chart puts everything on an area of w x h logical pixels: the plot runs from x 38 to
 * w − 10 and from y 8 down to h − 28; the value axis labels sit left of it in 32-pixel boxes, the slot labels
 * under it in 44-pixel boxes (every other one from 9 slots on). An axis label wider than 32 pixels (−1.7 lb,
 * 100 °F) widens the axis boxes to its width, and the plot starts that much further right. When the chart is wider
 * than its view and scrolled, the axis labels stay at the view's left edge, on a backdrop that the plot passes
 * under, so the values stay readable at every position.
 */
struct MetricLineLayout
{
    static constexpr double kHeightPx = 138;
    static constexpr double kSlotWidthPx = 54;
    static constexpr double kAxisWidthPx = 32;
    /// From the axis boxes' right edge to the plot.
    static constexpr double kAxisGapPx = 6;

    struct Label
    {
        QString text;
        QRectF box;
        bool rightAligned = false;
    };

    QList<double> gridY;      ///< four horizontal lines, top to bottom
    double axisWidth = kAxisWidthPx;
    double gridLeft = 0;
    double gridRight = 0;
    QList<QPointF> points;    ///< one per slot with a value, in slot order
    QList<Label> labels;      ///< the two axis labels (high, low), then the slot labels
    QRectF axisBackdrop;      ///< behind the axis labels once scrolled; empty at the chart's left end

    /// The padded value range of a series: none without values; equal values ±1; else 18 % of the span each way.
    static std::optional<std::pair<double, double>> range(const QList<TrackerMetricBucket> &buckets);
    /// The chart's width: the available width, or 54 px per slot when that is more.
    static double width(double available, qsizetype slots);
    /// An axis label: |v| ≥ 10 rounded to a whole number, else one decimal (0 is "0.0"); then the unit.
    static QString _formatValue(double value, const QString &unit);

    /// `axisTextWidth`: the width the wider of the two axis labels takes (0: the usual 32-pixel boxes);
    /// `axisLeft`: the x of the view's left edge on the chart, where the axis labels stay.
    static MetricLineLayout compute(const QList<TrackerMetricBucket> &buckets, double low, double high, double w,
        double h, const QString &unit, double axisTextWidth = 0, double axisLeft = 0);
};
