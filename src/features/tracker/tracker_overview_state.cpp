/*
 * Prepares the tracker overview for its view: period label and menu, count tiles, type rows and
 * chart pages, all as plain maps and lists. rebuild() asks `_source` for the inputs, derives a
 * period and a chart series from them, fills the members and then emits changed. Picking another
 * period rebuilds by itself, while turning the graph page only moves an index. The constructor
 * does not rebuild, so the content stays empty until rebuild() first runs.
 */
#include "features/tracker/tracker_overview_state.h"

#include <algorithm>
#include <cmath>

#include <QVariantMap>

#include "features/tracker/metric_line_layout.h"
#include "features/tracker/tracker_chart_format.h"
#include "features/tracker/tracker_chart_series.h"
#include "features/tracker/tracker_period.h"
#include "features/tracker/tracker_texts.h"
#include "features/tracker/tracker_units.h"

namespace TF = TrackerChartFormat;

namespace {

// No value becomes an invalid QVariant, not 0, so the painter can tell a gap from a measured zero.
QVariant optionalValue(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariantMap legend(const QString &label, const QString &icon, bool secondary)
{
    return { { QStringLiteral("label"), label }, { QStringLiteral("icon"), icon },
        { QStringLiteral("secondary"), secondary } };
}

// kind "activity": bars [{label, count, height, active}].
QVariantMap activityPage(const AppLocalizations &texts, const QList<TrackerChartBucket> &buckets)
{
    // One scale is taken over all buckets, so bar heights within the page can be compared with
    // each other.
    const int scale = TF::activityScale(buckets);
    QVariantList bars;
    for (const TrackerChartBucket &bucket : buckets) {
        bars << QVariantMap { { QStringLiteral("label"), bucket.label }, { QStringLiteral("count"), bucket.count },
            { QStringLiteral("height"), TF::activityBarHeight(bucket.count, scale) },
            { QStringLiteral("active"), bucket.count >= 1 } };
    }
    return { { QStringLiteral("kind"), QStringLiteral("activity") }, { QStringLiteral("id"), QStringLiteral("activity") },
        { QStringLiteral("title"), texts.t(QStringLiteral("trackerActivityGraph")) },
        { QStringLiteral("icon"), QStringLiteral("bar_chart") }, { QStringLiteral("legends"), QVariantList() },
        { QStringLiteral("dataKey"), TF::_metricBucketsKey(buckets) }, { QStringLiteral("bars"), bars } };
}

// kind "line": empty, low, high, unit, buckets [{label, primary}] for the painter.
QVariantMap linePage(const QString &id, const QString &title, const QVariantMap &legendRow,
    const QList<TrackerMetricBucket> &buckets, const QString &unit)
{
    // Buckets without a value keep their row, so positions match the period's slots and the
    // `slots` count below.
    QVariantList rows;
    for (const TrackerMetricBucket &bucket : buckets)
        rows << QVariantMap { { QStringLiteral("label"), bucket.label },
            { QStringLiteral("primary"), optionalValue(bucket.primary) } };
    // No range means nothing to plot: `empty` is set, and 0 to 1 stand in as bounds so the view
    // still gets numbers with a span that is not zero.
    const auto range = MetricLineLayout::range(buckets);
    return { { QStringLiteral("kind"), QStringLiteral("line") }, { QStringLiteral("id"), id },
        { QStringLiteral("title"), title }, { QStringLiteral("icon"), QStringLiteral("swipe") },
        { QStringLiteral("legends"), QVariantList { legendRow } },
        { QStringLiteral("dataKey"), TF::_metricBucketsKey(buckets) }, { QStringLiteral("empty"), !range },
        { QStringLiteral("low"), range ? range->first : 0.0 }, { QStringLiteral("high"), range ? range->second : 1.0 },
        { QStringLiteral("unit"), unit }, { QStringLiteral("slots"), buckets.size() },
        { QStringLiteral("buckets"), rows } };
}

// kind "bars": empty, dual, bars [{label, valueLabel, primaryHeight, primaryActive, secondaryHeight,
// secondaryActive}].
QVariantMap barsPage(const QString &id, const QString &title, const QVariantList &legends,
    const QList<TrackerMetricBucket> &buckets, bool dual, const QString &unit)
{
    // Each series has its own scale, so a primary and a secondary bar of equal height may stand
    // for different amounts.
    const double primaryScale = TF::primaryScale(buckets);
    const double secondaryScale = TF::secondaryScale(buckets);
    QVariantList bars;
    for (const TrackerMetricBucket &bucket : buckets) {
        // For the bars a missing value counts as 0 and is drawn inactive. The value label is given
        // the bucket itself, where missing and zero are still distinct.
        const double primary = bucket.primary.value_or(0);
        const double secondary = bucket.secondary.value_or(0);
        bars << QVariantMap { { QStringLiteral("label"), bucket.label },
            { QStringLiteral("valueLabel"), TF::_valueLabel(bucket, dual, unit) },
            { QStringLiteral("primaryHeight"), TF::metricBarHeight(primary, primaryScale) },
            { QStringLiteral("primaryActive"), primary > 0 },
            { QStringLiteral("secondaryHeight"), TF::metricBarHeight(secondary, secondaryScale) },
            { QStringLiteral("secondaryActive"), secondary > 0 } };
    }
    return { { QStringLiteral("kind"), QStringLiteral("bars") }, { QStringLiteral("id"), id },
        { QStringLiteral("title"), title }, { QStringLiteral("icon"), QStringLiteral("swipe") },
        { QStringLiteral("legends"), legends }, { QStringLiteral("dataKey"), TF::_metricBucketsKey(buckets) },
        { QStringLiteral("empty"), buckets.isEmpty() || TF::allEmpty(buckets) }, { QStringLiteral("dual"), dual },
        { QStringLiteral("bars"), bars } };
}

// The order of this list is the page order that setGraphPage() indexes: 0 is activity, 1 weight, 2
// height, 3 temperature, 4 diapers and 5 milk. A page added or removed here needs `kPageCount` to
// follow. `in.us` must reach the title key, the series values and the unit text of a page alike,
// or the numbers would carry the wrong unit.
QVariantList chartPages(const TrackerOverviewInputs &in, const TrackerChartSeries &series)
{
    const AppLocalizations &texts = in.texts;
    const TrackerUnits units(in.us);
    const QString weightTitle = texts.t(units.weightKey());
    const QString heightTitle = texts.t(units.heightKey());
    return {
        activityPage(texts, series._chartBuckets()),
        linePage(QStringLiteral("weight"), weightTitle, legend(weightTitle, QStringLiteral("monitor_weight"), false),
            series._growthMetricBuckets(TrackerChartSeries::weightValue(in.us)),
            in.us ? QStringLiteral("lb") : QStringLiteral("kg")),
        linePage(QStringLiteral("height"), heightTitle, legend(heightTitle, QStringLiteral("height"), false),
            series._growthMetricBuckets(TrackerChartSeries::heightValue(in.us)),
            in.us ? QStringLiteral("in") : QStringLiteral("cm")),
        linePage(QStringLiteral("temperature"), texts.t(QStringLiteral("trackerTemperatureGraph")),
            legend(texts.t(units.temperatureKey()), QStringLiteral("thermostat"), false),
            series._temperatureBuckets(in.us), in.us ? QStringLiteral("°F") : QStringLiteral("°C")),
        barsPage(QStringLiteral("diapers"), texts.t(QStringLiteral("trackerDiaperGraph")),
            { legend(texts.t(QStringLiteral("diaperWet")), QStringLiteral("water_drop"), false),
                legend(texts.t(QStringLiteral("diaperDirty")), QStringLiteral("stroller"), true) },
            series._diaperBuckets(), true, QString()),
        barsPage(QStringLiteral("milk"), texts.t(QStringLiteral("trackerMilkGraph")),
            { legend(texts.t(units.milkKey()), QStringLiteral("local_drink"), false) }, series._milkBuckets(in.us),
            false, in.us ? QStringLiteral("fl oz") : QStringLiteral("ml")),
    };
}

} // namespace

// The first known period is selected at the start. The file share is a child of this object and is
// deleted with it.
TrackerOverviewState::TrackerOverviewState(Source source, QObject *parent)
    : QObject(parent)
    , _source(std::move(source))
    , _period(TrackerPeriod::periods().first())
    , _chartShare(new FileShare(this))
{
}

double TrackerOverviewState::lineChartWidth(double available, int slots) const
{
    return MetricLineLayout::width(available, slots);
}

double TrackerOverviewState::clampZoom(double zoom) const
{
    // The finite check comes first because std::clamp would hand NaN back unchanged. So NaN and
    // infinity give 1.0, while 0.5 gives 0.85 and 5 gives 3.0.
    return std::isfinite(zoom) ? std::clamp(zoom, 0.85, 3.0) : 1.0;
}

void TrackerOverviewState::setSelectedPeriod(const QString &period)
{
    // An unknown name is ignored, so `_period` is always an entry of the menu.
    if (period == _period || !TrackerPeriod::periods().contains(period))
        return;
    _period = period;
    // Handlers of periodChanged still see the old pages and tiles; the new ones are announced by
    // changed at the end of rebuild().
    Q_EMIT periodChanged();
    rebuild();
}

void TrackerOverviewState::setGraphPage(int page)
{
    // A page outside the range is ignored, not moved to the nearest valid one.
    if (page == _graphPage || page < 0 || page >= kPageCount)
        return;
    _graphPage = page;
    Q_EMIT graphPageChanged();
}

void TrackerOverviewState::rebuild()
{
    // The inputs are fetched once per rebuild, so the label, tiles and charts all describe the
    // same entries, units and current time.
    const TrackerOverviewInputs in = _source();
    const TrackerPeriod period(_period, in.now);
    const TrackerChartSeries series(period, in.entries);

    _periodLabel = TrackerPeriod::_periodLabel(in.texts, _period);
    _periodMenu.clear();
    for (const QString &each : TrackerPeriod::periods()) {
        _periodMenu << QVariantMap { { QStringLiteral("period"), each },
            { QStringLiteral("label"), TrackerPeriod::_periodLabel(in.texts, each) },
            { QStringLiteral("selected"), each == _period } };
    }

    const QList<int> totals = series.typeTotals();
    // Starting at 1 keeps the division below from dividing by zero when nothing was recorded.
    // Totals of 2, 8 and 0 give the scale 8 and the fractions 0.25, 1 and 0.
    int scale = 1;
    for (int total : totals)
        scale = std::max(scale, total);
    _tiles.clear();
    _typeRows.clear();
    // Totals and summary types are matched by index, so both must keep the same order.
    for (qsizetype i = 0; i < totals.size(); ++i) {
        const QString &type = TrackerChartSeries::summaryTypes().at(i);
        const QVariantMap tile { { QStringLiteral("type"), type },
            { QStringLiteral("label"), TrackerTexts::_trackerTypeLabel(in.texts, type) },
            { QStringLiteral("icon"), TrackerTexts::_iconForType(type) }, { QStringLiteral("count"), totals[i] } };
        _tiles << tile;
        // The row is a copy of the tile with the fraction added, so the tile itself stays without
        // one.
        QVariantMap row = tile;
        row.insert(QStringLiteral("fraction"), double(totals[i]) / double(scale));
        _typeRows << row;
    }

    _pages = chartPages(in, series);
    // Raised before the signal, so a handler of changed already reads the new number.
    ++_revision;
    Q_EMIT changed();
}
