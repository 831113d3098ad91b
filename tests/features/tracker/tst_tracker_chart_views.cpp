// What the tracker's chart views are sized and labelled with, and the overview rows that carry it to them.
#include <QtTest>

#include "features/tracker/chart_card_share.h"
#include "features/tracker/metric_line_layout.h"
#include "features/tracker/tracker_chart_format.h"
#include "features/tracker/tracker_overview_state.h"

namespace TF = TrackerChartFormat;

namespace {

// Each value becomes a slot labelled with its index, so a label in the result tells which slot it
// came from. An empty optional is a slot without a reading.
QList<TrackerMetricBucket> line(const QList<std::optional<double>> &values)
{
    QList<TrackerMetricBucket> buckets;
    for (qsizetype i = 0; i < values.size(); ++i)
        buckets.append({ QString::number(i), values[i], std::nullopt });
    return buckets;
}

// No child is set: the overview is handed a ready list of entries and the tests here do not select
// by child.
BabyTrackerEntry entry(const QString &type, const QDateTime &time, BabyTrackerEntry::Fields fields = {})
{
    fields.id = QString::number(time.toMSecsSinceEpoch()) + type;
    fields.type = type;
    fields.createdAt = Timestamp::fromDateTime(time);
    return BabyTrackerEntry(fields);
}

// Finds a page by id, so these checks do not depend on the order of the pages. An unknown id gives
// an empty map, in which every flag reads as false.
QVariantMap pageById(const TrackerOverviewState &overview, const QString &id)
{
    for (const QVariant &page : overview.pages()) {
        if (page.toMap().value("id").toString() == id)
            return page.toMap();
    }
    return {};
}

} // namespace

class TestTrackerChartViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueLabels_data()
    {
        QTest::addColumn<std::optional<double>>("primary");
        QTest::addColumn<std::optional<double>>("secondary");
        QTest::addColumn<bool>("dual");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("label");
        using O = std::optional<double>;
        QTest::newRow("120 ml") << O(120) << O() << false << "ml" << "120 ml";
        // 4.06 is shown with one decimal, while 12.4 below is rounded to a whole number and 7 gets
        // no decimal at all.
        QTest::newRow("4.0577 fl oz") << O(120 / 29.5735295625) << O() << false << "fl oz" << "4.1 fl oz";
        QTest::newRow("0.5 ml") << O(0.5) << O() << false << "ml" << "0.5 ml";
        QTest::newRow("7 ml") << O(7) << O() << false << "ml" << "7 ml";
        QTest::newRow("12.4 ml") << O(12.4) << O() << false << "ml" << "12 ml";
        QTest::newRow("12.5 rounds away from zero") << O(12.5) << O() << false << "" << "13";
        // Zero and a missing value look the same on a bar: a dash.
        QTest::newRow("0") << O(0) << O() << false << "" << "-";
        QTest::newRow("none") << O() << O() << false << "" << "-";
        // With two values each half is formatted on its own, so a zero on one side becomes a dash
        // and the other number stays.
        QTest::newRow("2 wet, 1 dirty") << O(2) << O(1) << true << "" << "2 / 1";
        QTest::newRow("0 wet, 1 dirty") << O(0) << O(1) << true << "" << "- / 1";
    }
    void valueLabels()
    {
        QFETCH(std::optional<double>, primary);
        QFETCH(std::optional<double>, secondary);
        QFETCH(bool, dual);
        QFETCH(QString, unit);
        QTEST(TF::_valueLabel({ "x", primary, secondary }, dual, unit), "label");
    }

    void barHeights()
    {
        QCOMPARE(TF::activityBarHeight(24, 24), 86.0);
        // A full bar is 86 px high, so 1 of 24 gives 86 / 24 = 3.58.
        QCOMPARE(TF::activityBarHeight(1, 24), 4.0); // 3.58 raised to the minimum
        QCOMPARE(TF::activityBarHeight(0, 1), 4.0);
        QCOMPARE(TF::activityBarHeight(12, 24), 43.0);
        // Metric bars are at most 76 px high. A value above zero gets at least 6 px, which keeps
        // it apart from the 4 px of zero and of negative values.
        QCOMPARE(TF::metricBarHeight(1, 76), 6.0);
        QCOMPARE(TF::metricBarHeight(38, 76), 38.0);
        QCOMPARE(TF::metricBarHeight(0, 76), 4.0);
        QCOMPARE(TF::metricBarHeight(-3, 76), 4.0);
        // The scale is at least 1, even for an empty list or a highest value of 0.5, so a height
        // is never divided by zero.
        QCOMPARE(TF::activityScale({}), 1);
        QCOMPARE(TF::primaryScale({ { "a", std::nullopt, std::nullopt }, { "b", 0.5, std::nullopt } }), 1.0);
        QCOMPARE(TF::secondaryScale({ { "a", 1.0, 3.0 } }), 3.0);
    }

    void axisValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        // Unlike a bar label, an axis shows zero as a number. Without a unit no space is left at
        // the end.
        QTest::newRow("0 is 0.0") << 0.0 << "" << "0.0";
        QTest::newRow("37.8") << 37.8 << "°C" << "38 °C";
        QTest::newRow("-12.4") << -12.4 << "" << "-12";
        QTest::newRow("5.18") << 5.18 << "kg" << "5.2 kg";
    }
    void axisValues()
    {
        QFETCH(double, value);
        QFETCH(QString, unit);
        QTEST(MetricLineLayout::_formatValue(value, unit), "text");
    }

    void lineGeometry()
    {
        // One reading: ±1 around it, one dot at mid height in the middle of the plot.
        const auto single = line({ std::nullopt, 36.8, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt });
        const auto range = MetricLineLayout::range(single);
        QVERIFY(range);
        QVERIFY(qFuzzyCompare(range->first, 35.8) && qFuzzyCompare(range->second, 37.8));
        const MetricLineLayout layout = MetricLineLayout::compute(single, range->first, range->second, 400, 138, "°C");
        QCOMPARE(layout.points.size(), 1);
        // The plot runs from y 8 to y 110. A reading in the middle of its range lies halfway, at
        // 59.
        QCOMPARE(layout.points.first().y(), 8 + (110.0 - 8) / 2);
        // Of the 400 px, 38 on the left and 10 on the right are margin, which leaves 352. Seven
        // slots have six steps between them, and the reading is one step in.
        QCOMPARE(layout.points.first().x(), 38 + 1 * 352.0 / 6);
        // The first two labels are the axis values, highest first; the slot labels follow from
        // index 2. The range of 35.8 to 37.8 is shown rounded, as 36 and 38.
        QCOMPARE(layout.labels[0].text, "38 °C");
        QCOMPARE(layout.labels[0].box, QRectF(0, 6, 32, 14));
        QCOMPARE(layout.labels[1].text, "36 °C");
        QCOMPARE(layout.labels[1].box.top(), 110.0 - 12);
        // Four grid lines split the 102 px of the plot into three steps of 34.
        QCOMPARE(layout.gridY, QList<double>({ 8, 42, 76, 110 }));
        QCOMPARE(layout.gridLeft, 38.0);
        QCOMPARE(layout.gridRight, 390.0);
        QCOMPARE(layout.labels.size(), 2 + 7); // under 9 slots every slot is labelled

        const auto growth = line({ 4.0, 5.0 });
        const auto padded = MetricLineLayout::range(growth);
        // With several readings the range gets 18% of its spread on each side: 4.0 - 0.18 and 5.0
        // + 0.18.
        QVERIFY(qFuzzyCompare(padded->first, 3.82) && qFuzzyCompare(padded->second, 5.18));
        const MetricLineLayout two = MetricLineLayout::compute(growth, padded->first, padded->second, 300, 138, "kg");
        QCOMPARE(two.labels[0].text, "5.2 kg");
        QCOMPARE(two.labels[1].text, "3.8 kg");
        QCOMPARE(two.points.first().x(), 38.0);
        QCOMPARE(two.points.last().x(), 38.0 + 252);

        // A single slot sits in the middle; a gap is bridged (no point, the line joins its neighbours).
        QCOMPARE(MetricLineLayout::compute(line({ 1.0 }), 0, 2, 200, 138, "").points.first().x(), 38 + 152 / 2.0);
        QCOMPARE(MetricLineLayout::compute(line({ 1.0, std::nullopt, 2.0 }), 0, 3, 200, 138, "").points.size(), 2);
        // Without a single reading there is no range, so a caller must check for that before it
        // computes a layout.
        QCOMPARE(MetricLineLayout::range(line({ std::nullopt, std::nullopt })), std::nullopt);

        // Thirty slots: at least 1620 px wide, and only the even slots labelled.
        QList<std::optional<double>> thirty(30, std::nullopt);
        thirty[29] = 37.0;
        // 1620 is 54 px for each of the 30 slots. A view wider than that keeps its own width.
        QCOMPARE(MetricLineLayout::width(400, 30), 1620.0);
        QCOMPARE(MetricLineLayout::width(2000, 30), 2000.0);
        const MetricLineLayout month = MetricLineLayout::compute(line(thirty), 36, 38, 1620, 138, "");
        // Fifteen labels for the slots 0 to 28. Slot 29 has the only reading but an odd index, so
        // it gets none.
        QCOMPARE(month.labels.size(), 2 + 15);
        QCOMPARE(month.labels[2].text, "0");
        QCOMPARE(month.labels.last().text, "28");
        // Twelve slots are already enough to label only every other one, so the last label is "10"
        // and not "11".
        QCOMPARE(MetricLineLayout::compute(line(QList<std::optional<double>>(12, 1.0)), 0, 2, 700, 138, "")
                     .labels.last().text,
            "10");
    }

    // An axis label wider than 32 px (-1.7 lb) widens both axis boxes and moves the plot right by as much; on a
    // chart scrolled to x 500 the value labels stay at the view's left edge over a backdrop, the slots go on.
    void wideAndPinnedAxisLabels()
    {
        const auto growth = line({ 1.0, 2.0 });
        // The last argument is the measured text width. 40.3 is rounded up to 41, which is 9 more
        // than 32, so the plot starts at 38 + 9 = 47; its right edge stays at 290.
        const MetricLineLayout wide = MetricLineLayout::compute(growth, -1.72, 3, 300, 138, "lb", 40.3);
        QCOMPARE(wide.labels[1].text, "-1.7 lb");
        QCOMPARE(wide.labels[0].box, QRectF(0, 6, 41, 14));
        QCOMPARE(wide.labels[1].box, QRectF(0, 98, 41, 14));
        QCOMPARE(wide.gridLeft, 47.0);
        QCOMPARE(wide.points.first().x(), 47.0);
        QCOMPARE(wide.points.last().x(), 290.0);
        QVERIFY(wide.axisBackdrop.isEmpty());

        QList<std::optional<double>> thirty(30, 37.0);
        // A text width of 0 leaves the axis boxes at 32 px. The last argument is the scroll
        // position, which moves the axis labels and their backdrop but not the points.
        const MetricLineLayout scrolled = MetricLineLayout::compute(line(thirty), 36, 38, 1620, 138, "", 0, 500);
        QCOMPARE(scrolled.labels[0].box, QRectF(500, 6, 32, 14));
        QCOMPARE(scrolled.labels[1].box, QRectF(500, 98, 32, 14));
        QCOMPARE(scrolled.axisBackdrop, QRectF(500, 0, 35, 116));
        QCOMPARE(scrolled.points.first().x(), 38.0);
        QCOMPARE(scrolled.labels[2].box.left(), 38.0 - 22);
    }

    // Equal content gives equal keys, also for a copy of the list. A changed count, value or
    // label, a missing value and a shorter list must each give another key.
    void bucketKeys()
    {
        const QList<TrackerChartBucket> a { { "1-12", 3 }, { "2-12", 0 } };
        QCOMPARE(TF::_metricBucketsKey(a), TF::_metricBucketsKey(QList<TrackerChartBucket>(a)));
        QVERIFY(TF::_metricBucketsKey(a) != TF::_metricBucketsKey(QList<TrackerChartBucket> { { "1-12", 3 }, { "2-12", 1 } }));
        QVERIFY(TF::_metricBucketsKey(a) != TF::_metricBucketsKey(QList<TrackerChartBucket> { { "1-12", 3 } }));
        const QList<TrackerMetricBucket> m { { "a", 1.0, std::nullopt } };
        QVERIFY(TF::_metricBucketsKey(m) != TF::_metricBucketsKey(QList<TrackerMetricBucket> { { "a", std::nullopt, std::nullopt } }));
        QVERIFY(TF::_metricBucketsKey(m) != TF::_metricBucketsKey(QList<TrackerMetricBucket> { { "a", 1.5, std::nullopt } }));
        QVERIFY(TF::_metricBucketsKey(m) != TF::_metricBucketsKey(QList<TrackerMetricBucket> { { "b", 1.0, std::nullopt } }));
    }

    void safeFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        // The title is put in lower case, and each run of other characters becomes one underscore:
        // the space and the bracket between the words share one, and the one at the end is
        // dropped.
        QTest::newRow("Weight (kg)") << "Weight (kg)" << "tavrin_weight_kg.png";
        QTest::newRow("accented") << "Température" << "tavrin_temp_rature.png";
        // Only Latin letters without accents and digits are kept. If nothing is left, the name
        // falls back to "chart".
        QTest::newRow("Japanese") << "体重" << "tavrin_chart.png";
        QTest::newRow("Arabic") << "الوزن" << "tavrin_chart.png";
        QTest::newRow("runs of underscores") << "__a__b__" << "tavrin_a_b.png";
        QTest::newRow("empty") << "" << "tavrin_chart.png";
        // Dots and slashes are replaced like any other sign, so no folder part remains in the
        // name.
        QTest::newRow("path-like") << "../x/y" << "tavrin_x_y.png";
    }
    void safeFileNames()
    {
        QFETCH(QString, title);
        QTEST(ChartCardShare::fileNameFor(title), "file");
    }

    // The screen's own ratio is used between 2 and 3, and the nearer limit outside that range.
    void pixelRatios()
    {
        QCOMPARE(ChartCardShare::pixelRatioFor(1), 2.0);
        QCOMPARE(ChartCardShare::pixelRatioFor(2.5), 2.5);
        QCOMPARE(ChartCardShare::pixelRatioFor(3.5), 3.0);
    }

    void overviewOfAnEmptyChild()
    {
        TrackerOverviewInputs in { {}, false, AppLocalizations(QStringLiteral("en")), QDateTime(QDate(2025, 12, 14), QTime(9, 0)) };
        // The overview gets a function and not the inputs themselves; rebuild() fetches them, so
        // it must be called before anything is read.
        TrackerOverviewState overview([&] { return in; });
        overview.rebuild();
        QCOMPARE(overview.tiles().size(), 7);
        for (const QVariant &tile : overview.tiles())
            QCOMPARE(tile.toMap().value("count").toInt(), 0);
        // With all totals at zero the fraction has to be 0 and not the result of dividing by zero.
        for (const QVariant &row : overview.typeRows())
            QCOMPARE(row.toMap().value("fraction").toDouble(), 0.0);
        QCOMPARE(overview.pages().size(), TrackerOverviewState::kPageCount);
        const QVariantMap activity = pageById(overview, "activity");
        QCOMPARE(activity.value("bars").toList().size(), 24);
        for (const QVariant &bar : activity.value("bars").toList()) {
            // An hour without entries still draws a bar of the minimum height, and the active flag
            // tells it from one that has entries.
            QCOMPARE(bar.toMap().value("height").toDouble(), 4.0);
            QVERIFY(!bar.toMap().value("active").toBool());
        }
        for (const char *id : { "weight", "height", "temperature", "diapers", "milk" })
            QVERIFY2(pageById(overview, id).value("empty").toBool(), id);
        QStringList order;
        for (const QVariant &page : overview.pages())
            order << page.toMap().value("id").toString();
        // setGraphPage() goes by position in this order, so page 5 is milk.
        QCOMPARE(order, QStringList({ "activity", "weight", "height", "temperature", "diapers", "milk" }));
    }

    void overviewFollowsPeriodUnitsAndEntries()
    {
        const QDateTime now(QDate(2025, 12, 14), QTime(9, 0));
        BabyTrackerEntry::Fields milk;
        milk.milkMl = 120;
        BabyTrackerEntry::Fields weight;
        weight.weightKg = 3.5;
        TrackerOverviewInputs in { { entry("feeding", now.addDays(-3), milk), entry("growth", now.addSecs(-60), weight) },
            false, AppLocalizations(QStringLiteral("en")), now };
        TrackerOverviewState overview([&] { return in; });
        QSignalSpy changed(&overview, &TrackerOverviewState::changed);
        overview.rebuild();
        // The tiles stand in the order of the type totals: place 0 is feeding, place 5 growth.
        QCOMPARE(overview.tiles()[0].toMap().value("count").toInt(), 0); // three days back: not in "24h"
        QCOMPARE(overview.tiles()[5].toMap().value("count").toInt(), 1);
        QVERIFY(pageById(overview, "milk").value("empty").toBool()); // the hourly slots hold no milk

        overview.setGraphPage(5);
        overview.setSelectedPeriod("week");
        // One signal from rebuild() and one from the new period; turning to another page does not
        // emit it.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(overview.graphPage(), 5);
        QCOMPARE(overview.periodLabel(), AppLocalizations(QStringLiteral("en")).t("lastWeek"));
        QCOMPARE(overview.tiles()[0].toMap().value("count").toInt(), 1);
        // The week's slots are 8 to 14 December, so the feeding of the 11th is at index 3. It is
        // the highest amount, which makes its bar the full 76 px.
        const QVariantList bars = pageById(overview, "milk").value("bars").toList();
        QCOMPARE(bars.size(), 7);
        QCOMPARE(bars[3].toMap().value("valueLabel").toString(), "120 ml");
        QCOMPARE(bars[3].toMap().value("primaryHeight").toDouble(), 76.0);
        QCOMPARE(bars[0].toMap().value("valueLabel").toString(), "- ml");

        // The lambda captures the inputs by reference, so this change reaches the overview at the
        // next rebuild().
        in.us = true;
        overview.rebuild();
        QCOMPARE(pageById(overview, "milk").value("bars").toList()[3].toMap().value("valueLabel").toString(), "4.1 fl oz");
        const QVariantMap weightPage = pageById(overview, "weight");
        QCOMPARE(weightPage.value("unit").toString(), "lb");
        // 3.5 kg x 2.20462 = 7.716 lb. The growth page has its own weekly slots, and the last one
        // holds the reading of a minute ago.
        QVERIFY(qAbs(weightPage.value("buckets").toList().last().toMap().value("primary").toDouble() - 7.716) < 1e-3);
        QVERIFY(weightPage.value("buckets").toList().first().toMap().value("primary").isNull());

        // Unknown periods and pages are ignored; the same period does not rebuild.
        overview.setSelectedPeriod("decade");
        overview.setSelectedPeriod("week");
        // Six pages have the indexes 0 to 5, so 6 is just out of range.
        overview.setGraphPage(6);
        QCOMPARE(overview.selectedPeriod(), "week");
        QCOMPARE(overview.graphPage(), 5);
        QCOMPARE(changed.size(), 3);
        // The zoom is held between 0.85 and 3.
        QCOMPARE(overview.clampZoom(10), 3.0);
        QCOMPARE(overview.clampZoom(0.1), 0.85);
        // Six columns need more than 720 px; at exactly 720 there are two.
        QCOMPARE(overview.tileColumns(721), 6);
        QCOMPARE(overview.tileColumns(720), 2);
    }
};

QTEST_GUILESS_MAIN(TestTrackerChartViews)
#include "tst_tracker_chart_views.moc"
