/*
 * Checks the values behind the stream overlays without opening a window: the clock text, the
 * colour of a quality label and the points of the history chart. Data rows pair an input with its
 * expected text or colour, while the chart is tested through a plain function that takes scores
 * and a box size. The time zone test changes TZ for the whole process, so it unsets it again
 * before the later tests.
 */
#include <QtTest>

#include "widgets/quality_history_chart.h"
#include "widgets/stream_time_format.h"
#include "widgets/stream_time_text.h"

class TestQualityOverlays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clockText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("h24");
        QTest::addColumn<QString>("h12");
        QTest::newRow("after midnight") << QTime(0, 5, 9) << "00:05:09" << "12:05:09 AM";
        QTest::newRow("morning") << QTime(7, 5, 9) << "07:05:09" << "7:05:09 AM";
        QTest::newRow("noon") << QTime(12, 0, 0) << "12:00:00" << "12:00:00 PM";
        QTest::newRow("last second") << QTime(23, 59, 59) << "23:59:59" << "11:59:59 PM";
    }

    void clockText()
    {
        QFETCH(QTime, time);
        QFETCH(QString, h24);
        QFETCH(QString, h12);
        // A local time needs no zone conversion, so the expected texts hold in whatever zone the
        // test runs.
        const QDateTime local(QDate(2026, 3, 1), time, Qt::LocalTime);
        StreamTimeText text;
        text.setTime(local);
        text.setUse24HourClock(true);
        QCOMPARE(text.text(), h24);
        // The time is not set again: the text has to follow the switch by itself.
        text.setUse24HourClock(false);
        QCOMPARE(text.text(), h12);
    }

    void utcTimeIsShownInLocalTime()
    {
        qputenv("TZ", "Asia/Kolkata"); // +05:30, no daylight saving
        // The C library keeps the zone it has read, so tzset has to follow each change of TZ.
        // 18:40 UTC plus 5:30 is 24:10, shown as 00:10 of the next day.
        tzset();
        const QDateTime utc(QDate(2026, 1, 10), QTime(18, 40, 0), Qt::UTC);
        QCOMPARE(formatStreamTime(utc, true), QStringLiteral("00:10:00"));
        QCOMPARE(formatStreamTime(utc, false), QStringLiteral("12:10:00 AM"));
        qunsetenv("TZ");
        tzset();
    }

    void qualityColourRunsFromRedToGreen_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("good in any case") << "GOOD - Balanced 720p/24fps" << QColor(0x23, 0xC4, 0x83);
        QTest::newRow("failed is 8 % of the way") << "Failed" << QColor(213, 68, 59);
        QTest::newRow("starting is 45 %") << "Starting" << QColor(142, 120, 88);
        QTest::newRow("error") << "error" << QColor(213, 68, 59);
    }

    void qualityColourRunsFromRedToGreen()
    {
        QFETCH(QString, label);
        QFETCH(QColor, colour);
        const QColor got = qualityColorForLabel(label);
        // The colours between the ends are computed, so each channel may be off by one from
        // rounding.
        QVERIFY2(std::abs(got.red() - colour.red()) <= 1 && std::abs(got.green() - colour.green()) <= 1
                     && std::abs(got.blue() - colour.blue()) <= 1,
                 qPrintable(got.name()));
        QCOMPARE(got.alpha(), 255);
    }

    void chartPoints()
    {
        const QSizeF box(180, 36);
        // No samples: one point, at the right edge, at 45 % of the height.
        QCOMPARE(qualityChartPoints({}, box), (QList<QPointF> { QPointF(180, 36 - 0.45 * 36) }));
        // y grows downwards, so a score s lies at (1 - s) of the height: 0.58 gives 36 - 20.88 =
        // 15.12.
        QCOMPARE(qualityChartPoints({ 0.58 }, box), (QList<QPointF> { QPointF(180, 36 - 0.58 * 36) }));
        // Scores beyond 0..1 are held at the edges.
        QCOMPARE(qualityChartPoints({ -1.0, 2.0 }, box), (QList<QPointF> { QPointF(0, 36), QPointF(180, 0) }));

        QList<double> scores;
        // Even indices are low and odd ones high, so index 71 ends at the top. 72 points leave 71
        // gaps, hence the step of 180/71 below.
        for (int i = 0; i < 72; ++i)
            scores.append(i % 2 ? 1.0 : 0.08);
        const QList<QPointF> points = qualityChartPoints(scores, box);
        QCOMPARE(points.size(), 72);
        QCOMPARE(points.first().x(), 0.0);
        QCOMPARE(points.last(), QPointF(180, 0));
        QVERIFY(std::abs(points[1].x() - 180.0 / 71.0) < 1e-9);
    }
};

QTEST_GUILESS_MAIN(TestQualityOverlays)
#include "tst_quality_overlays.moc"
