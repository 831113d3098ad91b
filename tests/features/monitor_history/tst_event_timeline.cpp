// The timeline's range, buckets and bars, on Amsterdam's clock (CTest sets TZ=Europe/Amsterdam), which changes on
// 30 March 2025 (23 hours) and 26 October 2025 (25 hours).
#include <QtTest>

#include "features/monitor_history/event_timeline.h"
#include "history_entries.h"

namespace {

using EventTimeline::Bucket;
using Alerts = QList<QPair<QDateTime, QString>>;

/// "index:sound/motion" for every bucket that counts something, in order.
QString countsOf(const QList<Bucket> &buckets)
{
    // Two buckets holding one sound and then one motion give "0:1/0 1:0/1". Buckets without counts
    // are left out, so a chart with nothing in it gives an empty string, which chartOfTheDay
    // compares with isEmpty().
    QStringList parts;
    for (int i = 0; i < buckets.size(); ++i) {
        if (buckets[i].sound || buckets[i].motion)
            parts.append(QStringLiteral("%1:%2/%3").arg(i).arg(buckets[i].sound).arg(buckets[i].motion));
    }
    return parts.join(QLatin1Char(' '));
}

// Stream, role, score and threshold stay at historyEntry's defaults, since these tests vary
// nothing but time and type.
QList<MonitorEventHistoryEntry> entriesAt(const Alerts &alerts)
{
    QList<MonitorEventHistoryEntry> entries;
    for (const auto &[at, type] : alerts)
        entries.append(historyEntry(at, type));
    return entries;
}

} // namespace

class TestEventTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected values are local times, and the clock-change rows depend on this zone's rules,
    // so a wrong zone is reported here first.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Amsterdam")); }

    // The first five columns are input and the other seven are what is expected. Values are
    // streamed by position, so a new column has to be added at the same place in each row.
    void chartOfTheDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("period");
        QTest::addColumn<double>("width");
        QTest::addColumn<Alerts>("alerts");
        QTest::addColumn<QDateTime>("rangeStart");
        QTest::addColumn<QDateTime>("rangeEnd");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("columnWidth");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("counts");

        const QDate march7(2025, 3, 7);
        const QDateTime at0120 = localTime(2025, 3, 7, 1, 20);
        // Two days after 7 March, so that day counts as past and its range ends at midnight
        // instead of at the current time.
        const QDateTime later = localTime(2025, 3, 9, 12, 0);

        // Six hours back from 01:20 would reach into 6 March, so the start is held at midnight.
        // The 80 minutes left need three buckets of 30, the last one reaching past the range's
        // end.
        QTest::newRow("today 01:20, 6 h, 600 px: three half hours")
            << at0120 << march7 << 6 << 600.0
            << Alerts { { localTime(2025, 3, 7, 0, 10), "sound" }, { localTime(2025, 3, 7, 0, 40), "motion" },
                   { localTime(2025, 3, 7, 1, 5), "sound" } }
            << localTime(2025, 3, 7, 0, 0) << at0120 << 30 << 3 << 48.0 << "30m" << "0:1/0 1:0/1 2:1/0";
        // 1440 minutes over at most 14 buckets is about 103, which rises to 120. The last bucket
        // starts at 22:00 and holds 23:59:59.
        QTest::newRow("past day, 24 h, 600 px: twelve of two hours")
            << later << march7 << 24 << 600.0 << Alerts { { localTime(2025, 3, 7, 23, 59, 59), "motion" } }
            << localTime(2025, 3, 7, 0, 0) << localTime(2025, 3, 8, 0, 0) << 120 << 12 << 48.0 << "2h" << "11:0/1";
        QTest::newRow("past day, 6 h, 300 px: hours of 48 px")
            << later << march7 << 6 << 300.0 << Alerts {} << localTime(2025, 3, 7, 18, 0)
            << localTime(2025, 3, 8, 0, 0) << 60 << 6 << 48.0 << "1h" << "";
        // Five buckets would need 288 minutes, more than the longest length of 240, so there are
        // six. At 34 px they take 204 px, 4 more than the width.
        QTest::newRow("past day, 24 h, 200 px: four hours, a 204 px row")
            << later << march7 << 24 << 200.0 << Alerts {} << localTime(2025, 3, 7, 0, 0)
            << localTime(2025, 3, 8, 0, 0) << 240 << 6 << 34.0 << "4h" << "";
        QTest::newRow("past day, 3 h, 1000 px: quarter hours")
            << later << march7 << 3 << 1000.0 << Alerts {} << localTime(2025, 3, 7, 21, 0)
            << localTime(2025, 3, 8, 0, 0) << 15 << 12 << 48.0 << "15m" << "";
        // A range of 40 seconds still gets one whole bucket, so an alert just after midnight has
        // somewhere to go.
        QTest::newRow("today just after midnight: one bucket counts its alert")
            << localTime(2025, 3, 7, 0, 0, 40) << march7 << 6 << 600.0
            << Alerts { { localTime(2025, 3, 7, 0, 0, 10), "sound" } } << localTime(2025, 3, 7, 0, 0)
            << localTime(2025, 3, 7, 0, 0, 40) << 30 << 1 << 48.0 << "30m" << "0:1/0";
        // The range is 90 minutes and 20 seconds. Counting whole minutes would give three buckets
        // and lose the alert at 01:30:10, so the leftover seconds need a fourth.
        QTest::newRow("today seconds into a half hour: that half hour counts its alert")
            << localTime(2025, 3, 7, 1, 30, 20) << march7 << 6 << 600.0
            << Alerts { { localTime(2025, 3, 7, 1, 30, 10), "sound" } } << localTime(2025, 3, 7, 0, 0)
            << localTime(2025, 3, 7, 1, 30, 20) << 30 << 4 << 48.0 << "30m" << "3:1/0";
        // The range is half open: 21:00:00 falls in bucket 0, while midnight and 20:59:59 fall
        // outside.
        QTest::newRow("at the start counted, at the end not")
            << later << march7 << 3 << 1000.0
            << Alerts { { localTime(2025, 3, 7, 21, 0), "sound" }, { localTime(2025, 3, 8, 0, 0), "sound" },
                   { localTime(2025, 3, 7, 20, 59, 59), "motion" } }
            << localTime(2025, 3, 7, 21, 0) << localTime(2025, 3, 8, 0, 0) << 15 << 12 << 48.0 << "15m" << "0:1/0";
        // The same exclusive end applies to the current time, so the three buckets are there but
        // stay empty.
        QTest::newRow("today: an alert at this very moment is the range's end")
            << at0120 << march7 << 6 << 600.0 << Alerts { { at0120, "sound" } } << localTime(2025, 3, 7, 0, 0)
            << at0120 << 30 << 3 << 48.0 << "30m" << "";
        // The end is the midnight after the chosen day even though that lies ahead of the clock,
        // and 18:00 is six hours before it.
        QTest::newRow("a future day: the last hours before its end, nothing in them")
            << at0120 << QDate(2025, 3, 10) << 6 << 600.0 << Alerts { { localTime(2025, 3, 7, 1, 5), "sound" } }
            << localTime(2025, 3, 10, 18, 0) << localTime(2025, 3, 11, 0, 0) << 30 << 12 << 48.0 << "30m" << "";
        QTest::newRow("other types count in neither bar")
            << at0120 << march7 << 6 << 600.0 << Alerts { { localTime(2025, 3, 7, 0, 10), "danger_zone" } }
            << localTime(2025, 3, 7, 0, 0) << at0120 << 30 << 3 << 48.0 << "30m" << "";
        // The clock changes: the day ends at the next midnight, where the day's list of events ends too.
        QTest::newRow("26 October, 25 hours: 23:30 is on the chart")
            << localTime(2025, 10, 28, 9, 0) << QDate(2025, 10, 26) << 24 << 600.0
            << Alerts { { localTime(2025, 10, 26, 23, 30), "sound" }, { localTime(2025, 10, 27, 0, 10), "motion" } }
            << localTime(2025, 10, 26, 1, 0) << localTime(2025, 10, 27, 0, 0) << 120 << 12 << 48.0 << "2h"
            << "11:1/0";
        // The range is held to this day's 23 hours, yet twelve two-hour buckets are needed to
        // cover it. The last starts 22 hours in, at 23:00 summer time, and reaches 01:00 of the
        // next day. The alert at 00:30 would fit that bucket by its position, so the range's end
        // has to be checked as well.
        QTest::newRow("30 March, 23 hours: the next day's 00:30 is not")
            << localTime(2025, 4, 2, 9, 0) << QDate(2025, 3, 30) << 24 << 600.0
            << Alerts { { localTime(2025, 3, 31, 0, 30), "sound" }, { localTime(2025, 3, 30, 23, 50), "motion" } }
            << localTime(2025, 3, 30, 0, 0) << localTime(2025, 3, 31, 0, 0) << 120 << 12 << 48.0 << "2h"
            << "11:0/1";
    }
    void chartOfTheDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        QFETCH(int, period);
        QFETCH(double, width);
        QFETCH(Alerts, alerts);
        QFETCH(QDateTime, rangeStart);
        QFETCH(QDateTime, rangeEnd);
        QFETCH(int, minutes);
        QFETCH(int, count);
        QFETCH(double, columnWidth);
        QFETCH(QString, label);
        QFETCH(QString, counts);

        const EventTimeline::Range range = EventTimeline::timelineRange(day, localStamp(now), period);
        QCOMPARE(range.start.toDateTime(), rangeStart);
        QCOMPARE(range.end.toDateTime(), rangeEnd);
        // The bucket length comes from the period and not from the range just computed, which may
        // be shorter for today.
        QCOMPARE(EventTimeline::bucketMinutesFor(width, period), minutes);
        const QList<Bucket> buckets = EventTimeline::buckets(range, minutes, entriesAt(alerts));
        QCOMPARE(buckets.size(), count);
        QCOMPARE(EventTimeline::bucketWidthFor(buckets.size(), width), columnWidth);
        QCOMPARE(EventTimeline::bucketLabel(minutes), label);
        QCOMPARE(countsOf(buckets), counts);
        // Emptiness follows the counts and not the number of buckets or entries: a danger_zone
        // alert alone leaves the chart empty.
        QCOMPARE(EventTimeline::isEmpty(buckets), counts.isEmpty());
        // Every bucket is exactly its length long and follows the one before, across a clock change too.
        for (int i = 0; i < buckets.size(); ++i) {
            QCOMPARE(buckets[i].minutes, minutes);
            // The product has to be 64-bit: one step of 120 minutes is already 7,200,000,000
            // microseconds, beyond a 32-bit int.
            QCOMPARE(buckets[i].start.microsecondsSinceEpoch() - range.start.microsecondsSinceEpoch(),
                qint64(i) * minutes * 60'000'000);
        }
    }

    /// The fall-back day's two-hour buckets keep exact durations: the one after 01:00 summer time starts at
    /// 02:00 winter time, an hour later by the clock on the wall.
    void bucketsStepInExactDurationsOverTheClockChange()
    {
        // Counting 24 hours back from midnight on this 25-hour day gives 01:00 summer time, so the
        // day's first hour is off the chart.
        const EventTimeline::Range range
            = EventTimeline::timelineRange(QDate(2025, 10, 26), localStamp(localTime(2025, 10, 28, 9, 0)), 24);
        const QList<Bucket> buckets = EventTimeline::buckets(range, 120, {});
        QCOMPARE(buckets[0].start.toDateTime().time(), QTime(1, 0));
        // Two hours after 01:00 is the moment when the clocks go back from 03:00 to 02:00.
        QCOMPARE(buckets[1].start.toDateTime().time(), QTime(2, 0));
        QCOMPARE(buckets[2].start.toDateTime().time(), QTime(4, 0));
        // The range is exactly twelve times two hours, so here the last bucket ends with the range
        // and does not run past it.
        QCOMPARE(buckets.last().end().toDateTime(), localTime(2025, 10, 27, 0, 0));
    }

    // The width is divided by 42 px, or by 38 from 390 px on, and the whole result is held between
    // 5 and 14 buckets. The period's minutes divided by that count are the length needed, which is
    // raised to the next length on offer. At 390 px and 6 hours, 360 / 10 = 36 becomes 60.
    void bucketMinutesFromThePeriodNotTheRange_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("minutes");
        QTest::newRow("389 px divides by 42") << 389.0 << 6 << 60; // floor(389/42) = 9, needed 40
        QTest::newRow("390 px divides by 38") << 390.0 << 6 << 60; // 10, needed 36
        QTest::newRow("wide, 3 h: 14 buckets at most") << 2000.0 << 3 << 15; // needed 13
        QTest::newRow("narrow, 12 h: 5 buckets at least") << 100.0 << 12 << 180; // needed 144
        QTest::newRow("narrow, 24 h: past 180 min is 240") << 100.0 << 24 << 240;
        // Before layout the width is 0, and the minimum of five buckets still gives a usable
        // length: 360 / 5 = 72, raised to 120.
        QTest::newRow("no width yet") << 0.0 << 6 << 120; // needed 72
    }
    void bucketMinutesFromThePeriodNotTheRange()
    {
        QFETCH(double, width);
        QFETCH(int, period);
        QFETCH(int, minutes);
        QCOMPARE(EventTimeline::bucketMinutesFor(width, period), minutes);
    }

    void barsAndLabels()
    {
        // A count of zero draws a stub instead of a bar without height.
        QCOMPARE(EventTimeline::barHeight(0, 7), EventTimeline::kStubHeight);
        QCOMPARE(EventTimeline::barHeight(7, 7), 112.0);
        QCOMPARE(EventTimeline::barHeight(1, 40), 5.0); // 2.8 raised to the least bar
        // A bar's height is its share of the scale times 112 px, here 3 / 6 * 112.
        QCOMPARE(EventTimeline::barHeight(3, 6), 56.0);
        // The scale is at least 1, so a chart without buckets cannot lead to a division by zero.
        QCOMPARE(EventTimeline::scaleOf({}), 1);
        // Both kinds share one scale, the largest single count in the buckets: the 7 motions of
        // the first one. Sound and motion bars can therefore be compared by height.
        QCOMPARE(EventTimeline::scaleOf({ Bucket { {}, 5, 2, 7 }, Bucket { {}, 5, 4, 0 } }), 7);
        // With no buckets there is nothing to divide the width by, so a fixed 36 px is used.
        QCOMPARE(EventTimeline::bucketWidthFor(0, 600), 36.0);
        QCOMPARE(EventTimeline::bucketLabel(5), QStringLiteral("5m"));
        QCOMPARE(EventTimeline::bucketLabel(180), QStringLiteral("3h"));
        // Whole hours leave out the minutes, and a mixed length shows both parts.
        QCOMPARE(EventTimeline::bucketLabel(90), QStringLiteral("1h 30m"));
    }
};

QTEST_MAIN(TestEventTimeline)
#include "tst_event_timeline.moc"
