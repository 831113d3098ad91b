#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QString>

#include "features/tracker/tracker_chart_series.h"

/**
 * The numbers of the tracker's bar charts that views size and label themselves with: bar heights in logical
 * pixels, value labels, and the data key that tells a scrolling chart its series changed.
 */
namespace TrackerChartFormat {

constexpr double kActivityBarMaxPx = 86;
constexpr double kActivityBarMinPx = 4;
constexpr double kMetricBarMaxPx = 76;
constexpr double kMetricBarMinPx = 6;
constexpr double kEmptyMetricBarPx = 4;

/// count / scale of 86 px, at least 4 (an empty slot still shows a stub).
double activityBarHeight(int count, int scale);
/// value / scale of 76 px within 6..76 for a value above 0; 4 px (drawn in the empty colour) otherwise.
double metricBarHeight(double value, double scale);

/// The largest count, at least 1.
int activityScale(const QList<TrackerChartBucket> &buckets);
/// The largest primary (or secondary) value, none as 0, at least 1.
double primaryScale(const QList<TrackerMetricBucket> &buckets);
double secondaryScale(const QList<TrackerMetricBucket> &buckets);

/// A bar's value text: "-" for none or 0, whole numbers and values from 10 up without decimals (halves away
/// from zero), others with one decimal; then a blank and the unit when there is one.
QString formatBarValue(std::optional<double> value, const QString &unit);
/// "primary unit", or "primary unit / secondary" for a chart with two bars per slot.
QString _valueLabel(const TrackerMetricBucket &bucket, bool withSecondary, const QString &unit);

/// Equal series give equal keys; a changed label, count or value almost surely another.
int _metricBucketsKey(const QList<TrackerChartBucket> &buckets);
int _metricBucketsKey(const QList<TrackerMetricBucket> &buckets);

/// Whether no bucket has a primary or secondary value above none or 0.
bool allEmpty(const QList<TrackerMetricBucket> &buckets);

} // namespace TrackerChartFormat
