/*
 * Checks how a camera status in JSON is laid over the record of the one before.
 * CameraStatusReader::read gets the status, the previous record, the still-frame flag and the time
 * of receipt, and returns a Reading with the new record, the label and how far it got. A key of
 * the wrong type either ends the reading or counts as absent, depending on the key. What absence
 * means differs too: the old value stays, is removed or gives way to a default. To follow several
 * statuses, a caller passes each returned record into the next call.
 */
#include <QtTest>

#include "features/viewer/status/camera_status_reader.h"

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// Reads a status with a fixed time of receipt, 5000 ms after the epoch, so that tests can compare
// the stored time exactly. Without a previous record it starts from an empty one.
CameraStatusReader::Reading readOver(const char *status, const CameraStatusRecord &previous = {}, bool still = false)
{
    return CameraStatusReader::read(parse(status), previous, still, QDateTime::fromMSecsSinceEpoch(5000));
}

} // namespace

class TestCameraStatusReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void qualityLabel_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("stillFrame");
        QTest::addColumn<QString>("label");
        QTest::newRow("absent is Live") << R"({"type":"status"})" << false << "Live";
        QTest::newRow("null is absent") << R"({"quality":null})" << false << "Live";
        QTest::newRow("as sent") << R"({"quality":"Weak"})" << false << "Weak";
        QTest::newRow("connecting without a still frame") << R"({"quality":"Connecting"})" << false << "Connecting";
        // A still frame changes the label only for Connecting and Failed, where there is a picture
        // to show but no working connection; Weak stays as sent.
        QTest::newRow("connecting with a still frame") << R"({"quality":"Connecting"})" << true << "Live preview";
        QTest::newRow("failed with a still frame") << R"({"quality":"Failed"})" << true << "Live preview";
        QTest::newRow("weak with a still frame") << R"({"quality":"Weak"})" << true << "Weak";
        // In lower case the word is not recognised as the connecting state, so it passes through
        // unchanged even with a still frame.
        QTest::newRow("the match is exact") << R"({"quality":"connecting"})" << true << "connecting";
    }
    void qualityLabel()
    {
        QFETCH(QString, status);
        QFETCH(bool, stillFrame);
        QFETCH(QString, label);
        const auto reading = CameraStatusReader::read(Json::parse(status.toStdString()), {}, stillFrame, {});
        QVERIFY(reading.complete);
        QCOMPARE(reading.connectionLabel, std::optional(label));
    }

    void clampsAndDefaults()
    {
        // The previous values differ from what an absent key should lead to, so the checks below
        // can tell a kept value from a removed or reset one.
        CameraStatusRecord previous;
        previous.viewerCount = 3;
        previous.batteryPercent = 80;
        previous.nightLightActive = true;
        previous.streamVideoSettings = StreamVideoSettings::fromJson(Json { { "brightness", 0.4 } });
        previous.selfieMode = true;
        const auto reading = readOver(
            R"({"soundLevel":1.7,"soundThreshold":0.01,"motionScore":-2,"motionThreshold":3,"streamTimeMillis":1700000000000.6,
                "activeYoutubeVideoId":null,"selfieMode":null,"lightOn":false})",
            previous);
        QVERIFY(reading.complete);
        const CameraStatusRecord &r = reading.record;
        QCOMPARE(r.soundLevel, 1.0);
        // The lower limit of the sound threshold is 0.05, not 0, so 0.01 is raised to it. The
        // levels themselves may go down to 0.
        QCOMPARE(r.soundThreshold, 0.05);
        QCOMPARE(r.motionScore, 0.0);
        QCOMPARE(r.motionThreshold, 1.0);
        // The fraction is rounded, not cut off: 1700000000000.6 becomes 1700000000001.
        QCOMPARE(r.streamTimeMillis, std::optional<qint64>(1700000000001));
        // The time of receipt is stored along with the stream time; it is the fixed 5000 ms that
        // readOver passes in.
        QCOMPARE(r.streamTimeReceivedAt, std::optional(QDateTime::fromMSecsSinceEpoch(5000)));
        // Absent battery removes it; absent viewers keep the count; a null flag keeps the flag.
        QCOMPARE(r.batteryPercent, std::nullopt);
        QCOMPARE(r.viewerCount, std::optional(3));
        QVERIFY(r.selfieMode);
        QCOMPARE(r.activeYoutubeVideoId, std::nullopt);
        // Both lights off (or absent) turn the night-light flag off; absent image settings are the defaults.
        QVERIFY(!r.nightLightActive);
        // The earlier brightness of 0.4 is gone: unlike the viewer count, image settings do not
        // carry over from the previous record.
        QCOMPARE(r.streamVideoSettings, StreamVideoSettings());
    }

    void eitherLightTurnsTheNightLightOn()
    {
        // One light is enough, whichever it is; the other may be false, as here, or null, as in
        // the next line.
        QVERIFY(readOver(R"({"lightOn":false,"screenLightOn":true})").record.nightLightActive);
        QVERIFY(readOver(R"({"lightOn":true,"screenLightOn":null})").record.nightLightActive);
    }

    /// A mistyped key ends the reading there: what came before it is kept, nothing after it is taken.
    void mistypedKeyAborts_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("labelTaken");
        QTest::addColumn<bool>("sampleDue");
        QTest::addColumn<bool>("telemetryTaken");
        // The quality is read before everything else these rows look at, so nothing is taken: no
        // label, no sample, no sound level.
        QTest::newRow("quality a number") << R"({"quality":3,"soundLevel":0.9})" << "quality" << false << false << false;
        // The label is already set when the overlay flag fails, but the point where a quality
        // sample falls due comes after that flag.
        QTest::newRow("overlay flag as text") << R"({"quality":"Weak","showTimeOverlay":"yes"})" << "showTimeOverlay"
                                              << true << false << false;
        // The absent quality has already given its label, and the sample is due before the battery
        // is read. The valid sound level comes later and is not taken.
        QTest::newRow("double battery") << R"({"batteryPercent":55.5,"soundLevel":0.9})" << "batteryPercent" << true
                                        << true << false;
        // 40.0 equals a whole number but is parsed as a floating-point one, so it is refused just
        // like 55.5.
        QTest::newRow("battery written as 40.0") << R"({"batteryPercent":40.0})" << "batteryPercent" << true << true
                                                 << false;
        QTest::newRow("double viewers") << R"({"batteryPercent":40,"viewers":1.5})" << "viewers" << true << true << false;
        QTest::newRow("level as text") << R"({"batteryPercent":40,"soundLevel":"loud"})" << "soundLevel" << true << true << false;
        // The sound level is read before this flag, so here the telemetry counts as taken although
        // the reading still ends early.
        QTest::newRow("white noise as number") << R"({"batteryPercent":40,"soundLevel":0.9,"whiteNoisePlaying":1})" << "whiteNoisePlaying"
                                               << true << true << true;
    }
    void mistypedKeyAborts()
    {
        QFETCH(QString, status);
        QFETCH(QString, key);
        QFETCH(bool, labelTaken);
        QFETCH(bool, sampleDue);
        QFETCH(bool, telemetryTaken);
        // The old values show what an early end leaves alone: a battery of 40 and a sound level of
        // 0.2.
        CameraStatusRecord previous;
        previous.batteryPercent = 40;
        previous.soundLevel = 0.2;
        const auto reading = CameraStatusReader::read(Json::parse(status.toStdString()), previous, false, {});
        QVERIFY(!reading.complete);
        QCOMPARE(reading.abortedAtKey, std::optional(key));
        QCOMPARE(reading.connectionLabel.has_value(), labelTaken);
        QCOMPARE(reading.qualitySampleDue, sampleDue);
        QCOMPARE(reading.telemetryTaken, telemetryTaken);
        // It is 40 in every row: either the status sends 40, or the reading ends before the
        // battery is changed. In a complete reading an absent battery would be removed.
        QCOMPARE(reading.record.batteryPercent, std::optional(40));
        // Only the white-noise row gets as far as 0.9. The first row sends 0.9 too, but its
        // reading ends at the quality.
        QCOMPARE(reading.record.soundLevel, telemetryTaken ? 0.9 : 0.2);
        QCOMPARE(reading.pendingError, std::nullopt);
    }

    // These keys do not end the reading when their type is wrong. The lullaby flag is there to
    // show that valid keys are still taken.
    void keysOfAnotherTypeCountAsAbsent()
    {
        CameraStatusRecord previous;
        previous.cameras = { CameraSummary { .deviceId = "cam" } };
        previous.activeViewers = { ActiveViewerInfo::fromJson(Json { { "clientId", "v1" } }) };
        previous.streamTimeMillis = 7;
        const auto reading = readOver(
            R"({"streamTimeMillis":"soon","viewerDetails":{"a":1},"cameras":"none","streamVideoSettings":[1],
                "lullabyPlaying":true})",
            previous);
        QVERIFY(reading.complete);
        QCOMPARE(reading.record.streamTimeMillis, std::optional<qint64>(7));
        QCOMPARE(reading.record.cameras, previous.cameras);
        QCOMPARE(reading.record.activeViewers, previous.activeViewers);
        // For image settings, counting as absent means the defaults, while the time and the two
        // lists above keep their previous values.
        QCOMPARE(reading.record.streamVideoSettings, StreamVideoSettings());
        QVERIFY(reading.record.lullabyPlaying);
    }

    void cameraSummaries()
    {
        const Json cameras = parse(R"([{"deviceId":42,"label":null,"facing":"front","selfie":true,"current":"true"},
            {"deviceId":"","label":"Empty id"}, "not a map", {"label":"no id"},
            {"deviceId":"usb-1","label":"USB","details":"720p","rawLabel":"UVC","selfie":null,"current":true}])");
        const QList<CameraSummary> parsed = CameraStatusReader::_parseCameraSummaries(&cameras, {});
        // Two of the five entries remain: an empty id, an entry that is no map and a missing id
        // are each skipped without losing the rest.
        QCOMPARE(parsed.size(), 2);
        // The number 42 becomes text, the null label becomes "Camera", and the text "true" does
        // not count as a flag, so current is false.
        QCOMPARE(parsed[0], (CameraSummary { "42", "Camera", "", "", "front", true, false }));
        QCOMPARE(parsed[1], (CameraSummary { "usb-1", "USB", "720p", "UVC", "", false, true }));
        const Json empty = Json::array();
        // An empty array is an answer of its own and clears the list; it does not fall back to the
        // previous cameras, as a value of another type does.
        QVERIFY(CameraStatusReader::_parseCameraSummaries(&empty, parsed).isEmpty());
    }

    void activeViewers()
    {
        const Json viewers = parse(R"([{"clientId":"a","name":"Tablet"},{"clientId":""},{"name":"nobody"},7,
            {"clientId":"b"}])");
        const QList<ActiveViewerInfo> parsed = CameraStatusReader::_parseActiveViewers(&viewers, {});
        // Only "a" and "b" remain; an empty client id, a missing one and a bare number are
        // skipped. A name alone is not enough.
        QCOMPARE(parsed.size(), 2);
        QCOMPARE(parsed[0].name(), "Tablet");
        QCOMPARE(parsed[1].clientId(), "b");
        // A viewer with nothing but an id is kept and gets placeholder texts for its name and
        // address.
        QCOMPARE(parsed[1].name(), "Viewer");
        QCOMPARE(parsed[1].ipAddress(), "-");
        const Json empty = Json::array();
        QVERIFY(CameraStatusReader::_parseActiveViewers(&empty, parsed).isEmpty());
    }

    /// The same error twice shows one snack bar; an empty or absent text in between lets it show again.
    void videoErrorIsRaisedOncePerNewText()
    {
        // This record carries the last error text from one status to the next; with a fresh one
        // each time, the repeated "blocked" would be raised again.
        CameraStatusRecord record;
        QStringList shown;
        for (const char *status : { R"({"activeYoutubeErrorMessage":"blocked"})",
                 R"({"activeYoutubeErrorMessage":"blocked"})", R"({"activeYoutubeErrorMessage":""})",
                 R"({"activeYoutubeErrorMessage":"blocked"})", R"({"activeYoutubeErrorMessage":null})",
                 R"({"activeYoutubeErrorMessage":"other"})" }) {
            const auto reading = readOver(status, record);
            record = reading.record;
            if (reading.pendingError)
                shown.append(*reading.pendingError);
        }
        // The first, fourth and sixth statuses raise an error. The second repeats the stored text,
        // and the third and fifth clear it.
        QCOMPARE(shown, QStringList({ "blocked", "blocked", "other" }));
        QCOMPARE(record.activeYoutubeErrorMessage, std::optional<QString>("other"));
    }
};

QTEST_GUILESS_MAIN(TestCameraStatusReader)
#include "tst_camera_status_reader.moc"
