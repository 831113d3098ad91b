// The tracker's chart slots, series and period totals, at fixed times in Europe/Amsterdam (the test runs with
// TZ set), including both daylight-saving changes.
#include <QtTest>

#include "core/app_localizations.h"
#include "features/tracker/tracker_chart_series.h"
#include "features/tracker/tracker_period.h"

namespace {

// The time is local, so the moment it stands for depends on the process's TZ; initTestCase()
// checks that setting.
QDateTime chartTime(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

// The fields come in by value, so one set can serve several entries. The id is made of the time
// and the type: two entries of one type at the same moment would share it.
BabyTrackerEntry entry(const QString &type, const QDateTime &time, BabyTrackerEntry::Fields fields = {})
{
    fields.id = QString::number(time.toMSecsSinceEpoch()) + type;
    fields.childId = QStringLiteral("child");
    fields.type = type;
    fields.createdAt = Timestamp::fromDateTime(time);
    return BabyTrackerEntry(fields);
}

// The name slots works as a variable only with Qt's keyword macros off (QT_NO_KEYWORDS), so the
// test class writes Q_SLOTS.
QStringList labels(const QList<TrackerTimeBucket> &slots)
{
    QStringList list;
    for (const TrackerTimeBucket &slot : slots)
        list << slot.label;
    return list;
}

// Returns a reference into the list. Callers pass a temporary list, which lives to the end of the
// full expression, so they must read the field in that same expression and not keep the reference.
// A label that is not found gives a static default bucket.
template<typename Bucket>
const Bucket &bucketLabelled(const QList<Bucket> &buckets, const QString &label)
{
    static const Bucket none {};
    for (const Bucket &bucket : buckets) {
        if (bucket.label == label)
            return bucket;
    }
    return none;
}

} // namespace

// Keeps no members: a test builds its own period from a name and a fixed now, and where entries
// matter a series from that period and a list of entries.
class TestTrackerChartSeries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the rest, and Qt Test runs no test function if it fails. In another zone
    // the daylight-saving cases would test ordinary days.
    void initTestCase()
    {
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Amsterdam"));
    }

    // The first three columns are the input; the others are expected values, which QTEST looks up
    // by column name.
    void slotsOfEachPeriod_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("growth");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<QString>("lastLabel");
        QTest::addColumn<QDateTime>("firstStart");
        QTest::addColumn<QDateTime>("lastEnd");
        // The hour in progress is the last slot, so at 14:37 the slots end at 15:00, later than
        // now, and begin at 15:00 the day before.
        QTest::newRow("24h at 14:37") << "24h" << chartTime(2025, 12, 14, 14, 37) << false << 24 << "15:00" << "14:00"
                                      << chartTime(2025, 12, 13, 15) << chartTime(2025, 12, 14, 15);
        QTest::newRow("week on 14 Dec") << "week" << chartTime(2025, 12, 14, 9) << false << 7 << "8-12" << "14-12"
                                        << chartTime(2025, 12, 8) << chartTime(2025, 12, 15);
        // Thirty days including today: 16 from 15 to 30 November and 14 in December.
        QTest::newRow("month on 14 Dec") << "month" << chartTime(2025, 12, 14, 9) << false << 30 << "15-11" << "14-12"
                                         << chartTime(2025, 11, 15) << chartTime(2025, 12, 15);
        QTest::newRow("year in Dec 2026") << "year" << chartTime(2026, 12, 5) << false << 12 << "1-26" << "12-26"
                                          << chartTime(2026, 1, 1) << chartTime(2027, 1, 1);
        // Shorter months have no 31st, yet the twelve slots are whole calendar months up to the
        // current one: April 2025 to March 2026.
        QTest::newRow("year in Mar 2026") << "year" << chartTime(2026, 3, 31, 23) << false << 12 << "4-25" << "3-26"
                                          << chartTime(2025, 4, 1) << chartTime(2026, 4, 1);
        // Growth uses twelve weeks that start on Mondays. The Monday of 17 December is the 15th,
        // and eleven weeks (77 days) before it is 29 September. These labels pad the month to two
        // digits, unlike the daily ones.
        QTest::newRow("growth weeks on Wed 17 Dec 2025") << "week" << chartTime(2025, 12, 17, 10) << true << 12 << "29-09"
                                                         << "15-12" << chartTime(2025, 9, 29) << chartTime(2025, 12, 22);
        // Midnight on a Monday already belongs to the week it starts. The "24h" period gives the
        // same twelve weeks as "week".
        QTest::newRow("growth weeks on a Monday") << "24h" << chartTime(2025, 12, 15, 0, 0) << true << 12 << "29-09"
                                                  << "15-12" << chartTime(2025, 9, 29) << chartTime(2025, 12, 22);
        // For "year" the growth slots are calendar months instead of weeks.
        QTest::newRow("growth months of year") << "year" << chartTime(2025, 12, 17) << true << 12 << "1-25" << "12-25"
                                               << chartTime(2025, 1, 1) << chartTime(2026, 1, 1);
    }
    void slotsOfEachPeriod()
    {
        QFETCH(QString, period);
        QFETCH(QDateTime, now);
        QFETCH(bool, growth);
        const TrackerPeriod window(period, now);
        const QList<TrackerTimeBucket> slots = growth ? window._growthTimeBuckets() : window._timeBuckets();
        // QTEST needs a value of the column's own type: the column is int, a list's size is
        // qsizetype.
        QTEST(int(slots.size()), "count");
        QTEST(slots.first().label, "firstLabel");
        QTEST(slots.last().label, "lastLabel");
        QTEST(slots.first().start, "firstStart");
        QTEST(slots.last().end, "lastEnd");
        // Each slot must start where the one before it ends; a gap would lose entries and an
        // overlap would count them twice.
        for (qsizetype i = 1; i < slots.size(); ++i)
            QCOMPARE(slots[i].start, slots[i - 1].end);
    }

    // Daily slots follow local midnights across a daylight-saving change: every date keeps its own label and
    // holds that date's entries.
    void daySlotsAcrossDaylightSaving()
    {
        // Clocks go forward on 30 March 2025, so that day has 23 hours. Stepping back from 1 April
        // in blocks of 24 hours would start the slot of 30-3 at 23:00 on the 29th; the midnight
        // check below catches that.
        const TrackerPeriod spring(QStringLiteral("week"), chartTime(2025, 4, 1, 12));
        QCOMPARE(labels(spring._timeBuckets()),
            QStringList({ "26-3", "27-3", "28-3", "29-3", "30-3", "31-3", "1-4" }));
        for (const TrackerTimeBucket &slot : spring._timeBuckets())
            QCOMPARE(slot.start.time(), QTime(0, 0));
        const TrackerChartSeries springSeries(spring, { entry("note", chartTime(2025, 3, 30, 12)) });
        QCOMPARE(bucketLabelled(springSeries._chartBuckets(), "30-3").count, 1);
        QCOMPARE(bucketLabelled(springSeries._chartBuckets(), "29-3").count, 0);

        // Clocks go back on 26 October 2025, a day of 25 hours. With 24-hour steps the earlier
        // slots would start at 01:00, and the entry of 00:30 on the 22nd would be counted on the
        // 21st.
        const TrackerPeriod autumn(QStringLiteral("week"), chartTime(2025, 10, 27, 12));
        const TrackerChartSeries autumnSeries(autumn, { entry("note", chartTime(2025, 10, 22, 0, 30)) });
        QCOMPARE(bucketLabelled(autumnSeries._chartBuckets(), "22-10").count, 1);
        QCOMPARE(bucketLabelled(autumnSeries._chartBuckets(), "21-10").count, 0);

        // Growth weeks too: the week of the change starts on its Monday's midnight.
        const TrackerPeriod weeks(QStringLiteral("week"), chartTime(2025, 4, 2, 12));
        for (const TrackerTimeBucket &slot : weeks._growthTimeBuckets()) {
            QCOMPARE(slot.start.time(), QTime(0, 0));
            QCOMPARE(slot.start.date().dayOfWeek(), 1);
        }
        // Hourly slots stay exact hours: the night of the change has 24 one-hour slots, 02:00 missing.
        const QList<TrackerTimeBucket> hours = TrackerPeriod(QStringLiteral("24h"), chartTime(2025, 3, 30, 12))._timeBuckets();
        // secsTo() counts elapsed seconds, not clock time: the slot from 01:00 ends at 03:00 on
        // the clock and still lasts 3600 s.
        for (const TrackerTimeBucket &slot : hours)
            QCOMPARE(slot.start.secsTo(slot.end), 3600);
        QVERIFY(!labels(hours).contains("02:00"));
    }

    void slotEdges()
    {
        const TrackerPeriod day(QStringLiteral("24h"), chartTime(2025, 12, 14, 14, 37));
        // The first slot runs from 15:00 to 16:00 on the 13th. In list order the entries lie at
        // its start, at its end, in its last second, a second before it, and at the end of the
        // last slot.
        const QList<BabyTrackerEntry> entries { entry("note", chartTime(2025, 12, 13, 15)),
            entry("note", chartTime(2025, 12, 13, 16)), entry("note", chartTime(2025, 12, 13, 15, 59, 59)),
            entry("note", chartTime(2025, 12, 13, 14, 59, 59)), entry("note", chartTime(2025, 12, 14, 15)) };
        const QList<TrackerChartBucket> buckets = TrackerChartSeries(day, entries)._chartBuckets();
        QCOMPARE(buckets[0].count, 2); // the first slot's start is in; the one at its end is the next slot's
        QCOMPARE(buckets[1].count, 1);
        int total = 0;
        for (const TrackerChartBucket &bucket : buckets)
            total += bucket.count;
        QCOMPARE(total, 3); // before the first slot and at the last slot's end: outside
        // The count between two times follows the same rule as the slots: 15:00:00 and 15:59:59
        // are in, 16:00:00 is out.
        QCOMPARE(TrackerChartSeries::_countBetween(entries, chartTime(2025, 12, 13, 15), chartTime(2025, 12, 13, 16)), 2);
    }

    void seriesValues()
    {
        // All the entries fall on the 14th, so the last of the seven slots holds everything and
        // the first shows what an empty one gives.
        const TrackerPeriod week(QStringLiteral("week"), chartTime(2025, 12, 14, 20));
        BabyTrackerEntry::Fields milk;
        milk.milkMl = 120;
        BabyTrackerEntry::Fields formula;
        formula.feedingType = QStringLiteral("formula");
        formula.milkMl = 30;
        BabyTrackerEntry::Fields wetDirty;
        wetDirty.diaperWet = wetDirty.diaperDirty = true;
        BabyTrackerEntry::Fields wet;
        wet.diaperWet = true;
        BabyTrackerEntry::Fields early;
        early.temperatureC = 36.5;
        BabyTrackerEntry::Fields late;
        late.temperatureC = 37.0;
        // Newest first, as the app state keeps them.
        const QList<BabyTrackerEntry> entries { entry("temperature", chartTime(2025, 12, 14, 18), late),
            entry("temperature", chartTime(2025, 12, 14, 8), early), entry("feeding", chartTime(2025, 12, 14, 7), milk),
            entry("feeding", chartTime(2025, 12, 14, 6), formula), entry("feeding", chartTime(2025, 12, 14, 5)),
            entry("diaper", chartTime(2025, 12, 14, 4), wetDirty), entry("diaper", chartTime(2025, 12, 14, 3), wet),
            entry("note", chartTime(2025, 12, 14, 2), milk) };
        const TrackerChartSeries series(week, entries);

        QCOMPARE(series._chartBuckets().last().count, 8);
        // The two feedings with an amount add up to 120 + 30 = 150, whatever their feeding type.
        // The feeding without an amount adds nothing, and the note is left out although it carries
        // 120 ml.
        QCOMPARE(series._milkBuckets(false).last().primary, std::optional<double>(150));
        QCOMPARE(series._milkBuckets(false).first().primary, std::optional<double>(0));
        QVERIFY(qFuzzyCompare(*series._milkBuckets(true).last().primary, 150 / 29.5735295625));
        // The first value counts wet diapers and the second dirty ones, so a diaper that is both
        // counts in each: 2 and 1 from two entries.
        QCOMPARE(series._diaperBuckets().last().primary, std::optional<double>(2));
        QCOMPARE(series._diaperBuckets().last().secondary, std::optional<double>(1));
        // The latest reading of the day, not the mean of 36.5 and 37.0.
        QCOMPARE(series._temperatureBuckets(false).last().primary, std::optional<double>(37.0));
        QVERIFY(qFuzzyCompare(*series._temperatureBuckets(true).last().primary, 98.6));
        // A day without a reading has no value, whereas milk gives 0: nothing drunk is an amount,
        // but nothing measured is not a temperature.
        QCOMPARE(series._temperatureBuckets(false).first().primary, std::nullopt);
    }

    void growthIsTheLatestReadingInDisplayUnits()
    {
        const TrackerPeriod week(QStringLiteral("week"), chartTime(2025, 12, 17, 10));
        BabyTrackerEntry::Fields light;
        light.weightKg = 4.0;
        BabyTrackerEntry::Fields heavy;
        heavy.weightKg = 4.2;
        heavy.heightCm = 55;
        BabyTrackerEntry::Fields heightOnly;
        heightOnly.heightCm = 54;
        // Listed oldest first within the week, unlike the app state's order, so the latest reading
        // has to be found by time and not by place in the list.
        const TrackerChartSeries series(week, { entry("growth", chartTime(2025, 12, 15, 9), light),
            entry("growth", chartTime(2025, 12, 16, 9), heavy), entry("growth", chartTime(2025, 12, 17, 9), heightOnly),
            entry("growth", chartTime(2025, 12, 1, 9), light) });
        const auto kg = series._growthMetricBuckets(TrackerChartSeries::weightValue(false));
        QCOMPARE(kg.last().primary, std::optional<double>(4.2)); // the height-only reading has no weight
        QCOMPARE(bucketLabelled(kg, "01-12").primary, std::optional<double>(4.0));
        // The week between two readings stays without a value; the earlier weight is not carried
        // forward.
        QCOMPARE(bucketLabelled(kg, "08-12").primary, std::nullopt);
        // 4.2 kg x 2.20462 = 9.2594 lb.
        QVERIFY(qAbs(*series._growthMetricBuckets(TrackerChartSeries::weightValue(true)).last().primary - 9.2594)
            < 1e-4);
        // Weight and height are looked up separately: the reading of the 17th gives the latest
        // height, 54, while the latest weight is still that of the 16th.
        QCOMPARE(series._growthMetricBuckets(TrackerChartSeries::heightValue(false)).last().primary,
            std::optional<double>(54));
        // A series of its own, since the later 54 cm would hide this reading: 55 / 2.54 = 21.654
        // in.
        const TrackerChartSeries one(week, { entry("growth", chartTime(2025, 12, 16, 9), heavy) });
        QVERIFY(qAbs(*one._growthMetricBuckets(TrackerChartSeries::heightValue(true)).last().primary - 21.654)
            < 1e-3);
    }

    void noEntries()
    {
        const TrackerChartSeries series(TrackerPeriod(QStringLiteral("month"), chartTime(2025, 12, 14)), {});
        QCOMPARE(series._chartBuckets().size(), 30);
        for (const auto &bucket : series._chartBuckets())
            QCOMPARE(bucket.count, 0);
        for (const auto &bucket : series._milkBuckets(false))
            QCOMPARE(bucket.primary, std::optional<double>(0));
        // An optional without a value does not equal 0.0, so this also proves that both values are
        // present.
        for (const auto &bucket : series._diaperBuckets())
            QVERIFY(bucket.primary == 0.0 && bucket.secondary == 0.0);
        for (const auto &bucket : series._temperatureBuckets(false))
            QCOMPARE(bucket.primary, std::nullopt);
        QCOMPARE(series._growthMetricBuckets(TrackerChartSeries::weightValue(false)).size(), 12);
        QCOMPARE(series.typeTotals(), QList<int>(7, 0));
    }

    // The start of the window is outside it, so most limits come as a pair: the exact moment is
    // not counted, one second later is.
    void totalsWindow_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<bool>("counted");
        const QDateTime noon = chartTime(2025, 3, 31, 12);
        QTest::newRow("24h: exactly a day back") << "24h" << noon << noon.addSecs(-86400) << false;
        QTest::newRow("24h: a second later") << "24h" << noon << noon.addSecs(-86399) << true;
        // A week is 604800 elapsed seconds. With the clock change of 30 March in between, it
        // reaches back to 11:00 on 24 March, not to noon.
        QTest::newRow("week: exactly 604800 s back") << "week" << noon << noon.addSecs(-604800) << false;
        QTest::newRow("week: a second later") << "week" << noon << noon.addSecs(-604799) << true;
        // A month back from 31 March is 31 February, which runs over to 3 March in a year with 28
        // February days. The limit is that day's midnight, not its noon.
        QTest::newRow("month of 31 Mar: 3 Mar 00:00") << "month" << noon << chartTime(2025, 3, 3) << false;
        QTest::newRow("month of 31 Mar: 3 Mar 00:00:01") << "month" << noon << chartTime(2025, 3, 3, 0, 0, 1) << true;
        // With 29 days in February the 31st runs over to 2 March instead.
        QTest::newRow("leap month of 31 Mar: 2 Mar 00:00") << "month" << chartTime(2024, 3, 31, 12) << chartTime(2024, 3, 2)
                                                           << false;
        QTest::newRow("leap month of 31 Mar: 2 Mar 00:00:01")
            << "month" << chartTime(2024, 3, 31, 12) << chartTime(2024, 3, 2, 0, 0, 1) << true;
        QTest::newRow("month of 15 Jan: 15 Dec") << "month" << chartTime(2025, 1, 15) << chartTime(2024, 12, 15, 0, 0, 1) << true;
        // 2023 has no 29 February, so a year back runs over to 1 March and 28 February stays
        // outside.
        QTest::newRow("year of 29 Feb: 1 Mar 00:00") << "year" << chartTime(2024, 2, 29, 12) << chartTime(2023, 3, 1) << false;
        QTest::newRow("year of 29 Feb: 28 Feb") << "year" << chartTime(2024, 2, 29, 12) << chartTime(2023, 2, 28, 12) << false;
        QTest::newRow("year of 29 Feb: 1 Mar 00:00:01")
            << "year" << chartTime(2024, 2, 29, 12) << chartTime(2023, 3, 1, 0, 0, 1) << true;
        // The window has no upper limit.
        QTest::newRow("the future counts") << "week" << noon << noon.addDays(3) << true;
    }
    // This window is not the range of the chart slots. At 14:37, "24h" counts from just after
    // 14:37 the day before, while the hourly slots begin at 15:00, so an entry at 14:50 is in the
    // totals but in no slot.
    void totalsWindow()
    {
        QFETCH(QString, period);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, created);
        const TrackerPeriod window(period, now);
        QTEST(window._withinSelectedPeriod(entry("note", created)), "counted");
    }

    void typeTotalsInFixedOrder()
    {
        const QDateTime now = chartTime(2025, 12, 14, 12);
        const TrackerChartSeries series(TrackerPeriod(QStringLiteral("24h"), now),
            { entry("temperature", now), entry("feeding", now.addSecs(-60)), entry("feeding", now.addSecs(-120)),
                entry("growth", now.addSecs(-3600)), entry("feeding", now.addDays(-2)), entry("other", now) });
        // The places follow summaryTypes(). The feeding of two days ago lies outside the window,
        // and "other" is not one of the seven types, so neither is counted; entries at exactly now
        // are.
        QCOMPARE(series.typeTotals(), QList<int>({ 2, 0, 0, 0, 0, 1, 1 }));
        QCOMPARE(TrackerChartSeries::summaryTypes(),
            QStringList({ "feeding", "sleep", "diaper", "medicine", "note", "growth", "temperature" }));
    }

    void periodLabels()
    {
        const AppLocalizations texts(QStringLiteral("en"));
        QCOMPARE(TrackerPeriod::_periodLabel(texts, "week"), texts.t("lastWeek"));
        QCOMPARE(TrackerPeriod::_periodLabel(texts, "month"), texts.t("lastMonth"));
        QCOMPARE(TrackerPeriod::_periodLabel(texts, "year"), texts.t("lastYear"));
        QCOMPARE(TrackerPeriod::_periodLabel(texts, "24h"), texts.t("last24Hours"));
        // A name that is not known gets the label of the last 24 hours.
        QCOMPARE(TrackerPeriod::_periodLabel(texts, "decade"), texts.t("last24Hours"));
    }
};

QTEST_GUILESS_MAIN(TestTrackerChartSeries)
#include "tst_tracker_chart_series.moc"
