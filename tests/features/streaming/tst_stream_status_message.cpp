/*
 * Checks the JSON that a stream status turns into, and the text form of the stream time. The tests
 * fill the public fields of a StreamStatusMessage, call toJson() and look at keys, value types and
 * values; no camera or window takes part. Settings reach the message as a complete
 * BabyMonitorSettings, from which toJson() derives the quality label and the motion threshold. The
 * two table-driven tests take one row at a time from the _data method of the same name.
 */
#include <QtTest>

#include "expected_status_keys.h"
#include "features/streaming/status/stream_status_message.h"
#include "widgets/stream_time_format.h"
#include "support/json_helpers.h"

namespace {

// Starts from default settings and replaces just the fields named in changes, so a test states
// only what it is about.
BabyMonitorSettings settingsWith(BabyMonitorSettings::Changes changes)
{
    return BabyMonitorSettings().copyWith(changes);
}

} // namespace

class TestStreamStatusMessage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyKeyInItsOrderEvenWhenEmpty()
    {
        StreamStatusMessage status;
        // The moment itself does not matter here; further down only the type of streamTimeMillis
        // is checked.
        status.streamTime = QDateTime::currentDateTime();
        const Json json = status.toJson();
        QCOMPARE(keysOf(json), kStatusKeys);
        // Nothing is left out for being empty: no online video means nulls and false.
        for (const char *key : { "selectedCameraDeviceId", "activeYoutubeVideoId", "activeYoutubeUrl",
                 "activeYoutubeErrorCode", "activeYoutubeErrorMessage" })
            QVERIFY2(json.at(key).is_null(), key);
        QCOMPARE(json.at("activeYoutubeRepeat").get<bool>(), false);
        QCOMPARE(json.at("batteryPercent").get<int>(), 100);
        QVERIFY(json.at("cameras").is_array() && json.at("cameras").empty());
        QCOMPARE(json.at("supportsPictureInPicture").get<bool>(), true);
        QCOMPARE(keysOf(json.at("streamVideoSettings")).size(), 16);
        // is_number_float() looks at how the number is stored, not at its value. A whole value
        // such as 1.0 must therefore still be put in as a double, while the time must be put in as
        // an integer.
        QVERIFY(json.at("lullabyVolume").is_number_float());
        QVERIFY(json.at("soundLevel").is_number_float());
        QVERIFY(json.at("streamTimeMillis").is_number_integer());
    }

    void valuesComeFromTheStateAndTheActiveSettings()
    {
        StreamStatusMessage status;
        // The odd 123 ms would be lost if the time were cut to seconds, and the number is too
        // large for 32 bits, which is why it is read back as qint64.
        status.streamTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
        status.viewers = 2;
        // Client "b" is put in before "a", so a sorted list would show up as "a" in first place.
        status.viewerDetails = { ActiveViewerInfo(QStringLiteral("b"), QStringLiteral("Second"), Timestamp::now(),
                                     QStringLiteral("10.0.0.2"), QStringLiteral("linux"), QStringLiteral("Laptop")),
            ActiveViewerInfo(QStringLiteral("a"), QStringLiteral("First"), Timestamp::now(), QStringLiteral("10.0.0.3"),
                QStringLiteral("web"), QStringLiteral("Browser")) };
        status.settings = settingsWith({ .streamQuality = QStringLiteral("dataSaver") });
        // The two lights get opposite values, so a mix-up of their keys would fail.
        status.lightOn = true;
        status.screenLightOn = false;
        status.activeYoutubeVideoId = QStringLiteral("abcdefghijk");
        status.lullabies = { LullabyTrack::defaultTrack() };
        const Json json = status.toJson();
        QCOMPARE(json.at("streamTimeMillis").get<qint64>(), 1'700'000'000'123);
        QCOMPARE(json.at("viewers").get<int>(), 2);
        // Details keep the order the viewers were added in, not a sorted one.
        QCOMPARE(QString::fromStdString(json.at("viewerDetails").at(0).at("clientId").get<std::string>()), "b");
        QCOMPARE(QString::fromStdString(json.at("streamQualityLabel").get<std::string>()), "Data saver 360p/15fps");
        QCOMPARE(json.at("lightOn").get<bool>(), true);
        QCOMPARE(json.at("screenLightOn").get<bool>(), false);
        QCOMPARE(QString::fromStdString(json.at("activeYoutubeVideoId").get<std::string>()), "abcdefghijk");
        QCOMPARE(keysOf(json.at("lullabies").at(0)), QStringList({ "id", "name" }));
    }

    void thresholds_data()
    {
        QTest::addColumn<double>("sensitivity");
        QTest::addColumn<double>("threshold");
        // The expected threshold is 1 - sensitivity, held between 0.05 and 0.95: 1 - 0.99 = 0.01
        // is raised to 0.05, 1 - 0.01 = 0.99 is lowered to 0.95, and 1 - 0.65 = 0.35 passes
        // unchanged.
        QTest::newRow("very sensitive") << 0.99 << 0.05;
        QTest::newRow("hardly sensitive") << 0.01 << 0.95;
        QTest::newRow("middle") << 0.65 << 0.35;
    }
    void thresholds()
    {
        QFETCH(double, sensitivity);
        QFETCH(double, threshold);
        // A subtraction such as 1 - 0.65 need not give exactly the double 0.35, hence the fuzzy
        // comparison. It is relative and would not work against 0, a value no row expects.
        QVERIFY(qFuzzyCompare(StreamStatusMessage::thresholdForSensitivity(sensitivity), threshold));
        StreamStatusMessage status;
        status.settings = settingsWith({ .motionSensitivity = sensitivity });
        // The same number must come out when the sensitivity travels through the settings and the
        // JSON, not just from the direct call.
        QVERIFY(qFuzzyCompare(status.toJson().at("motionThreshold").get<double>(), threshold));
    }

    void streamTimeText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("use24");
        QTest::addColumn<QString>("text");
        // The rows sit on the edges of the 12-hour clock: hour 0 is written as 12 AM and hour 12
        // as 12 PM. The 12-hour form has no leading zero in the hour (7:05:09), the 24-hour form
        // has one (07:05:09).
        QTest::newRow("24h after midnight") << QTime(0, 5, 9) << true << "00:05:09";
        QTest::newRow("12h after midnight") << QTime(0, 5, 9) << false << "12:05:09 AM";
        QTest::newRow("12h noon") << QTime(12, 0, 0) << false << "12:00:00 PM";
        QTest::newRow("12h last second") << QTime(23, 59, 59) << false << "11:59:59 PM";
        QTest::newRow("12h morning") << QTime(7, 5, 9) << false << "7:05:09 AM";
        QTest::newRow("24h morning") << QTime(7, 5, 9) << true << "07:05:09";
    }
    void streamTimeText()
    {
        QFETCH(QTime, time);
        QFETCH(bool, use24);
        QFETCH(QString, text);
        // The date is an arbitrary fixed day and must leave no trace in the text.
        QCOMPARE(formatStreamTime(QDateTime(QDate(2026, 3, 1), time), use24), text);
    }
};

// Runs without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TestStreamStatusMessage)
#include "tst_stream_status_message.moc"
