#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "features/tracker/tracker_period.h"
#include "models/baby_tracker_entry.h"

/// The activity count of one slot.
struct TrackerChartBucket
{
    QString label;
    int count = 0;

    bool operator==(const TrackerChartBucket &other) const = default;
};

/// One slot of a measured series: none where nothing was measured.
struct TrackerMetricBucket
{
    QString label;
    std::optional<double> primary;
    std::optional<double> secondary;

    bool operator==(const TrackerMetricBucket &other) const = default;
};

/**
 * The chart series of one child's entries over a period: activity counts, milk sums, diaper counts and the latest
 * temperature and growth readings per slot (never a mean: a chart of a measurement shows what was measured), in
 * the display unit of the unit mode given (true for US units), and the period's totals per entry type. Every
 * series has one bucket per slot of the period, in slot order. The entries may come in any order.
 */
class TrackerChartSeries
{
public:
    using ValueOf = std::function<std::optional<double>(const BabyTrackerEntry &)>;

    /// The entry types of the summary tiles and the type chart, in their fixed order.
    static const QStringList &summaryTypes();

    TrackerChartSeries(const TrackerPeriod &period, QList<BabyTrackerEntry> entries);

    /// Entries created at or after `start` and before `end`.
    static int _countBetween(const QList<BabyTrackerEntry> &entries, const QDateTime &start, const QDateTime &end);

    QList<TrackerChartBucket> _chartBuckets() const;
    QList<TrackerMetricBucket> _milkBuckets(bool us) const;
    QList<TrackerMetricBucket> _diaperBuckets() const;
    QList<TrackerMetricBucket> _temperatureBuckets(bool us) const;
    QList<TrackerMetricBucket> _growthMetricBuckets(const ValueOf &value) const;
    /// The weight in kg or lb, and the height in cm or in, of a growth entry that has them.
    static ValueOf weightValue(bool us);
    static ValueOf heightValue(bool us);

    /// The number of entries of each summary type inside the period's totals window.
    QList<int> typeTotals() const;

private:
    // [first, last) of the time-sorted entries inside one slot.
    std::pair<qsizetype, qsizetype> range(const TrackerTimeBucket &slot) const;
    QList<TrackerMetricBucket> latestValues(const QList<TrackerTimeBucket> &slots, const QString &type,
        const ValueOf &value) const;

    TrackerPeriod _period;
    QList<BabyTrackerEntry> _entries; ///< oldest first; entries of equal times keep their given order
    QList<qint64> _timesUs;           ///< createdAt of _entries, for binary searches
};
