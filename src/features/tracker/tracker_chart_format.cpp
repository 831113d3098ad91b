/*
 * Turns bucket series into what a bar chart draws. A view first takes a scale over the whole
 * series, then passes it with each value to the height functions, so bars of one chart stay
 * comparable. Labels and the change key come from the same buckets. All functions are pure and
 * keep no state.
 */
#include "features/tracker/tracker_chart_format.h"

#include <algorithm>
#include <cmath>

#include <QHash>

namespace {

double valueOr0(const std::optional<double> &value)
{
    return value.value_or(0.0);
}

template<typename Pick>
double largest(const QList<TrackerMetricBucket> &buckets, Pick pick)
{
    // Starting at 1 keeps an empty or all-zero series from giving a scale of 0, and it means
    // values below 1 are not stretched to full height.
    double scale = 1.0;
    for (const TrackerMetricBucket &bucket : buckets)
        scale = std::max(scale, valueOr0(pick(bucket)));
    return scale;
}

// A fixed seed: the key is compared across rebuilds of one run only, but must not depend on the process seed
// in tests either.
constexpr size_t kSeed = 0x5eed;

// A missing value gets a fixed hash of its own instead of that of 0, so a slot changing from none
// to 0 is meant to change the key.
size_t hashValue(const std::optional<double> &value)
{
    return value ? qHash(*value, kSeed) : size_t(0x9e3779b97f4a7c15ULL);
}

int fold(size_t hash)
{
    // Mixes the upper 32 bits into the lower ones before narrowing, since the cast alone would
    // drop them.
    return int(quint64(hash) ^ (quint64(hash) >> 32));
}

} // namespace

namespace TrackerChartFormat {

double activityBarHeight(int count, int scale)
{
    const double ratio = scale > 0 ? double(count) / double(scale) : 0.0;
    // 5 of a scale of 10 gives 43 px; 1 of 86 would give 1 px and is raised to 4.
    return std::clamp(ratio * kActivityBarMaxPx, kActivityBarMinPx, kActivityBarMaxPx);
}

double metricBarHeight(double value, double scale)
{
    // Written as a negation so that NaN also ends here; it would fail a plain value <= 0 test and
    // reach the clamp.
    if (!(value > 0))
        return kEmptyMetricBarPx;
    const double ratio = scale != 0 ? value / scale : 0.0;
    return std::clamp(ratio * kMetricBarMaxPx, kMetricBarMinPx, kMetricBarMaxPx);
}

int activityScale(const QList<TrackerChartBucket> &buckets)
{
    int scale = 1;
    for (const TrackerChartBucket &bucket : buckets)
        scale = std::max(scale, bucket.count);
    return scale;
}

double primaryScale(const QList<TrackerMetricBucket> &buckets)
{
    return largest(buckets, [](const TrackerMetricBucket &bucket) { return bucket.primary; });
}

double secondaryScale(const QList<TrackerMetricBucket> &buckets)
{
    return largest(buckets, [](const TrackerMetricBucket &bucket) { return bucket.secondary; });
}

QString formatBarValue(std::optional<double> value, const QString &unit)
{
    QString text;
    if (!value || *value == 0)
        text = QStringLiteral("-");
    else if (*value >= 10 || *value == std::trunc(*value))
        text = QString::number(std::round(*value), 'f', 0);
    else
        text = QString::number(*value, 'f', 1);
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

QString _valueLabel(const TrackerMetricBucket &bucket, bool withSecondary, const QString &unit)
{
    const QString primary = formatBarValue(bucket.primary, unit);
    if (!withSecondary)
        return primary;
    // The empty unit leaves the second number bare, as in "3 / 2".
    return primary + QStringLiteral(" / ") + formatBarValue(bucket.secondary, QString());
}

int _metricBucketsKey(const QList<TrackerChartBucket> &buckets)
{
    // The bucket count seeds the hash, and each step feeds the previous hash into the next, so the
    // order of the slots counts too.
    size_t hash = qHash(buckets.size(), kSeed);
    for (const TrackerChartBucket &bucket : buckets)
        hash = qHashMulti(hash, bucket.label, bucket.count);
    return fold(hash);
}

int _metricBucketsKey(const QList<TrackerMetricBucket> &buckets)
{
    size_t hash = qHash(buckets.size(), kSeed);
    for (const TrackerMetricBucket &bucket : buckets)
        hash = qHashMulti(hash, bucket.label, hashValue(bucket.primary), hashValue(bucket.secondary));
    return fold(hash);
}

bool allEmpty(const QList<TrackerMetricBucket> &buckets)
{
    // True for an empty list as well, since all_of finds no bucket that fails.
    return std::all_of(buckets.cbegin(), buckets.cend(), [](const TrackerMetricBucket &bucket) {
        return valueOr0(bucket.primary) == 0 && valueOr0(bucket.secondary) == 0;
    });
}

} // namespace TrackerChartFormat
