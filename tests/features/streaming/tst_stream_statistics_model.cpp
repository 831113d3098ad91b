/*
 * Checks the texts and change signals of a list model that shows audio, video and total stream
 * rates. The static formatters are tested first through data tables, whose rows Qt Test feeds one
 * by one to the matching test function. The last test then reads whole columns from a live model,
 * before and after a snapshot is set, so it relies on the same formatting.
 */
#include <cmath>
#include <limits>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "features/streaming/status/stream_statistics_model.h"

namespace {

// Collects one role from top to bottom as text; boolean roles come out as "true" or "false", which
// is why the expected lists hold strings.
QStringList column(const StreamStatisticsModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row), role).toString();
    return values;
}

} // namespace

class TestStreamStatisticsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rates_data();
    void rates();
    void byteText_data();
    void byteText();
    void rowsFollowTheSnapshot();
};

void TestStreamStatisticsModel::rates_data()
{
    QTest::addColumn<double>("kbps");
    QTest::addColumn<QStringList>("texts"); // per second, minute, hour

    QTest::newRow("nothing") << 0.0 << QStringList{"0 B/s", "0 B/min", "0 B/hour"};
    // 800 kbit/s is 100,000 bytes per second: decimal kilobits in, but units of 1024 out, so
    // 100,000 / 1024 gives 97.7 KB/s.
    QTest::newRow("800 kbit/s video") << 800.0 << QStringList{"97.7 KB/s", "5.72 MB/min", "343 MB/hour"};
    QTest::newRow("64 kbit/s sound") << 64.0 << QStringList{"7.81 KB/s", "469 KB/min", "27.5 MB/hour"};
    QTest::newRow("2500 kbit/s") << 2500.0 << QStringList{"305 KB/s", "17.9 MB/min", "1.05 GB/hour"};
    QTest::newRow("negative counts as its size") << -64.0 << QStringList{"7.81 KB/s", "469 KB/min", "27.5 MB/hour"};
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN()
                                  << QStringList{"0 B/s", "0 B/min", "0 B/hour"};
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity()
                              << QStringList{"0 B/s", "0 B/min", "0 B/hour"};
}

void TestStreamStatisticsModel::rates()
{
    QFETCH(double, kbps);
    QFETCH(QStringList, texts);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{StreamStatisticsModel::bitrateText(kbps), StreamStatisticsModel::dataPerMinuteText(kbps),
                 StreamStatisticsModel::dataPerHourText(kbps)}),
        texts);
}

void TestStreamStatisticsModel::byteText_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("bytes have no decimals") << 999.4 << "999 B";
    // The unit is chosen from the unrounded value: 1023.6 is below 1024, so it stays in bytes and
    // only then rounds to 1024.
    QTest::newRow("just under 1024 rounds up but stays bytes") << 1023.6 << "1024 B";
    QTest::newRow("1024 is one KB") << 1024.0 << "1.00 KB";
    QTest::newRow("one decimal from 10") << 10.0 * 1024 << "10.0 KB";
    QTest::newRow("two decimals below 10") << 9.994 * 1024 << "9.99 KB";
    QTest::newRow("none from 100") << 100.0 * 1024 * 1024 << "100 MB";
    // 5 * 1024^5 bytes is 5 * 1024 TB; with no larger unit the number simply grows.
    QTest::newRow("nothing beyond TB") << 5.0 * std::pow(1024.0, 5) << "5120 TB";
}

void TestStreamStatisticsModel::byteText()
{
    QFETCH(double, bytes);
    QFETCH(QString, text);
    QCOMPARE(StreamStatisticsModel::byteText(bytes), text);
}

void TestStreamStatisticsModel::rowsFollowTheSnapshot()
{
    StreamStatisticsModel model;
    // Attached before any change, so it also checks the model's consistency when the later update
    // signals arrive.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(column(model, StreamStatisticsModel::LabelRole),
        (QStringList{"Audio bitrate", "Video bitrate", "Total bitrate", "Audio data/min", "Video data/min",
            "Total data/min", "Audio data/hour", "Video data/hour", "Total data/hour"}));
    QCOMPARE(column(model, StreamStatisticsModel::StartsGroupRole),
        (QStringList{"false", "false", "false", "true", "false", "false", "true", "false", "false"}));
    QCOMPARE(column(model, StreamStatisticsModel::ValueRole),
        (QStringList{"0 B/s", "0 B/s", "0 B/s", "0 B/min", "0 B/min", "0 B/min", "0 B/hour", "0 B/hour",
            "0 B/hour"}));

    QSignalSpy changed(&model, &StreamStatisticsModel::statisticsChanged);
    QSignalSpy rows(&model, &QAbstractItemModel::dataChanged);
    model.setStatistics({64.0, 800.0});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rows.count(), 1);
    // Totals are formatted from the summed bitrates, not from the rounded texts: 864 kbit/s is
    // 105.47 KB/s, shown as 105, whereas 7.81 + 97.7 would round to 106.
    QCOMPARE(column(model, StreamStatisticsModel::ValueRole),
        (QStringList{"7.81 KB/s", "97.7 KB/s", "105 KB/s", "469 KB/min", "5.72 MB/min", "6.18 MB/min",
            "27.5 MB/hour", "343 MB/hour", "371 MB/hour"}));

    model.setStatistics({64.0, 800.0});
    QCOMPARE(changed.count(), 1); // the same snapshot again redraws nothing
    QCOMPARE(rows.count(), 1);
}

QTEST_GUILESS_MAIN(TestStreamStatisticsModel)
#include "tst_stream_statistics_model.moc"
