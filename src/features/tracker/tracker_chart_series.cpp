/*
 * Groups a child's entries into the time slots of a period and reduces each slot to a count, a sum
 * or a latest reading. The constructor sorts the entries and stores their times in a parallel
 * list; range() searches that list and returns indexes that are valid in both. The series methods
 * walk the period's slots and read the entries between those indexes. Neither list may be
 * reordered or changed alone, or the searches would point at the wrong entries.
 */
#include "features/tracker/tracker_chart_series.h"

#include <algorithm>

#include "features/tracker/tracker_units.h"

namespace {

qint64 microseconds(const QDateTime &time)
{
    // Slot bounds come in milliseconds and entry times in microseconds; scaling here lets both be
    // compared as plain integers.
    return time.toMSecsSinceEpoch() * 1000;
}

qint64 microseconds(const BabyTrackerEntry &entry)
{
    return entry.createdAt().microsecondsSinceEpoch();
}

} // namespace

const QStringList &TrackerChartSeries::summaryTypes()
{
    // typeTotals() returns its numbers by position in this list, so a change of order here also
    // reorders the totals.
    static const QStringList types { QStringLiteral("feeding"), QStringLiteral("sleep"), QStringLiteral("diaper"),
        QStringLiteral("medicine"), QStringLiteral("note"), QStringLiteral("growth"), QStringLiteral("temperature") };
    return types;
}

TrackerChartSeries::TrackerChartSeries(const TrackerPeriod &period, QList<BabyTrackerEntry> entries)
    : _period(period)
    , _entries(std::move(entries))
{
    // Sorting is what makes the binary searches in range() valid and lets latestValues() find the
    // newest entry from the end.
    std::stable_sort(_entries.begin(), _entries.end(),
        [](const BabyTrackerEntry &a, const BabyTrackerEntry &b) { return microseconds(a) < microseconds(b); });
    // Must follow the sort, so that _timesUs[i] is the time of _entries[i].
    _timesUs.reserve(_entries.size());
    for (const BabyTrackerEntry &entry : std::as_const(_entries))
        _timesUs.append(microseconds(entry));
}

int TrackerChartSeries::_countBetween(
    const QList<BabyTrackerEntry> &entries, const QDateTime &start, const QDateTime &end)
{
    const qint64 from = microseconds(start);
    const qint64 to = microseconds(end);
    // The list passed in may have any order, so this checks every entry instead of searching.
    return int(std::count_if(entries.cbegin(), entries.cend(), [&](const BabyTrackerEntry &entry) {
        return microseconds(entry) >= from && microseconds(entry) < to;
    }));
}

std::pair<qsizetype, qsizetype> TrackerChartSeries::range(const TrackerTimeBucket &slot) const
{
    // Both bounds use lower_bound, which makes the slot half-open: an entry exactly at slot.end is
    // left out here and falls to a slot starting at that moment. Without matches both indexes are
    // equal and the callers' loops do not run.
    const auto first = std::lower_bound(_timesUs.cbegin(), _timesUs.cend(), microseconds(slot.start));
    const auto last = std::lower_bound(first, _timesUs.cend(), microseconds(slot.end));
    return { first - _timesUs.cbegin(), last - _timesUs.cbegin() };
}

QList<TrackerChartBucket> TrackerChartSeries::_chartBuckets() const
{
    QList<TrackerChartBucket> buckets;
    for (const TrackerTimeBucket &slot : _period._timeBuckets()) {
        const auto [first, last] = range(slot);
        buckets.append({ slot.label, int(last - first) });
    }
    return buckets;
}

QList<TrackerMetricBucket> TrackerChartSeries::_milkBuckets(bool us) const
{
    QList<TrackerMetricBucket> buckets;
    for (const TrackerTimeBucket &slot : _period._timeBuckets()) {
        const auto [first, last] = range(slot);
        // Starts as a number, not as none, so a slot without milk reports 0, unlike the measured
        // series, which leave a gap.
        double sum = 0;
        for (qsizetype i = first; i < last; ++i) {
            const BabyTrackerEntry &entry = _entries[i];
            // Feedings without an amount are skipped. Each amount is converted before it is added,
            // so the sum is already in the display unit.
            if (entry.type() == QLatin1String("feeding") && entry.milkMl())
                sum += us ? *entry.milkMl() / TrackerUnits::kMlPerFlOz : *entry.milkMl();
        }
        buckets.append({ slot.label, sum, std::nullopt });
    }
    return buckets;
}

QList<TrackerMetricBucket> TrackerChartSeries::_diaperBuckets() const
{
    QList<TrackerMetricBucket> buckets;
    for (const TrackerTimeBucket &slot : _period._timeBuckets()) {
        const auto [first, last] = range(slot);
        int wet = 0;
        int dirty = 0;
        for (qsizetype i = first; i < last; ++i) {
            const BabyTrackerEntry &entry = _entries[i];
            if (entry.type() != QLatin1String("diaper"))
                continue;
            // One diaper can be both wet and dirty and then counts in both numbers, so their sum
            // may exceed the number of diapers.
            wet += entry.diaperWet() ? 1 : 0;
            dirty += entry.diaperDirty() ? 1 : 0;
        }
        buckets.append({ slot.label, double(wet), double(dirty) });
    }
    return buckets;
}

QList<TrackerMetricBucket> TrackerChartSeries::latestValues(
    const QList<TrackerTimeBucket> &slots, const QString &type, const ValueOf &value) const
{
    QList<TrackerMetricBucket> buckets;
    for (const TrackerTimeBucket &slot : slots) {
        const auto [first, last] = range(slot);
        std::optional<double> latest;
        // Walks from newest to oldest and stops at the first reading found. An entry of the right
        // type without the value does not end the search: with a weight at 8:00 and only a height
        // at 9:00, the weight series still shows the 8:00 weight. Among equal times the one given
        // last wins, because the sort was stable.
        for (qsizetype i = last - 1; i >= first && !latest; --i) {
            if (_entries[i].type() == type)
                latest = value(_entries[i]);
        }
        buckets.append({ slot.label, latest, std::nullopt });
    }
    return buckets;
}

QList<TrackerMetricBucket> TrackerChartSeries::_temperatureBuckets(bool us) const
{
    return latestValues(_period._timeBuckets(), QStringLiteral("temperature"),
        [us](const BabyTrackerEntry &entry) -> std::optional<double> {
            if (!entry.temperatureC())
                return std::nullopt;
            // 37 °C becomes 37 * 9 / 5 + 32 = 98.6 °F; the multiplication comes first and is done
            // in double, so nothing is truncated.
            return us ? *entry.temperatureC() * 9 / 5 + 32 : *entry.temperatureC();
        });
}

QList<TrackerMetricBucket> TrackerChartSeries::_growthMetricBuckets(const ValueOf &value) const
{
    // Growth uses the period's own growth slots, so its buckets need not line up with those of the
    // other series.
    return latestValues(_period._growthTimeBuckets(), QStringLiteral("growth"), value);
}

TrackerChartSeries::ValueOf TrackerChartSeries::weightValue(bool us)
{
    // us is captured by value because the returned function outlives this call.
    return [us](const BabyTrackerEntry &entry) -> std::optional<double> {
        if (!entry.weightKg())
            return std::nullopt;
        return us ? *entry.weightKg() * TrackerUnits::kLbPerKg : *entry.weightKg();
    };
}

TrackerChartSeries::ValueOf TrackerChartSeries::heightValue(bool us)
{
    return [us](const BabyTrackerEntry &entry) -> std::optional<double> {
        if (!entry.heightCm())
            return std::nullopt;
        return us ? *entry.heightCm() / TrackerUnits::kCmPerIn : *entry.heightCm();
    };
}

QList<int> TrackerChartSeries::typeTotals() const
{
    QList<int> totals(summaryTypes().size(), 0);
    for (const BabyTrackerEntry &entry : _entries) {
        const qsizetype index = summaryTypes().indexOf(entry.type());
        // indexOf() gives -1 for a type outside the summary list, which must be ruled out before
        // it is used as an index. The period test decides about the time, since _entries may reach
        // beyond the totals window.
        if (index >= 0 && _period._withinSelectedPeriod(entry))
            ++totals[index];
    }
    return totals;
}
