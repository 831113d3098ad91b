/*
 * Checks how WebRTC statistics of the camera's peers become a motion estimate, a sound level and
 * outgoing bit rates. The statistics are running totals, so PeerTelemetry and MonitoringStep
 * remember the last totals and measure the growth at the next sample; a test first samples to set
 * a reference and then judges what follows. `recorded` turns a plain Sent record into a full
 * report list, and `changed` states only what differs between two records. The rates are tested
 * through MonitoringStep, which is also given the time of each sample.
 */
#include <limits>

#include <QtTest>

#include "services/monitoring/monitoring_step.h"
#include "services/monitoring/peer_telemetry.h"

namespace {

using Reports = QList<QVariantMap>;
using PeerReports = QList<std::optional<Reports>>;

// The order of the fields matters, because the tests fill this struct by position: video bytes,
// frames, audio bytes, energy, duration, the two levels, viewer bytes.
struct Sent
{
    double videoBytes = 0;
    double frames = 0;
    double audioBytes = 0;
    double energy = 0;
    double duration = 0;
    double micLevel = 0;
    double talkLevel = 0;   ///< the viewer's talk-back, received by the camera
    double viewerBytes = 0; ///< what the viewer says it sent (remote-outbound-rtp)
};

// The reports the camera peer gives for one viewer, as recorded from a running camera.
Reports recorded(const Sent &s)
{
    // The order of the reports is fixed: tests reach into the list by index, with 0 for the
    // outgoing video and 5 for the microphone. The transport report repeats the sum of video and
    // audio bytes, so counting it as well would double the totals.
    return {
        {{"id", "outbound-rtp-video"}, {"type", "outbound-rtp"}, {"kind", "video"}, {"ssrc", 3141u},
            {"bytesSent", qulonglong(s.videoBytes)}, {"packetsSent", 812u}, {"framesSent", qulonglong(s.frames)}},
        {{"id", "outbound-rtp-audio"}, {"type", "outbound-rtp"}, {"kind", "audio"}, {"ssrc", 2718u},
            {"bytesSent", qulonglong(s.audioBytes)}, {"packetsSent", 250u}},
        {{"id", "inbound-rtp-audio"}, {"type", "inbound-rtp"}, {"kind", "audio"}, {"bytesReceived", 9000u},
            {"audioLevel", s.talkLevel}, {"totalAudioEnergy", 40.0}, {"totalSamplesDuration", 41.0}},
        {{"id", "remote-outbound-rtp-audio"}, {"type", "remote-outbound-rtp"}, {"kind", "audio"},
            {"bytesSent", qulonglong(s.viewerBytes)}},
        {{"id", "transport"}, {"type", "transport"}, {"bytesSent", qulonglong(s.videoBytes + s.audioBytes)}},
        {{"id", "media-source-audio"}, {"type", "media-source"}, {"kind", "audio"}, {"audioLevel", s.micLevel},
            {"totalAudioEnergy", s.energy}, {"totalSamplesDuration", s.duration}},
    };
}

const Sent kBefore{1'000'000, 1000, 200'000, 1.0, 10.0, 0.0, 0.0, 500};

Sent changed(Sent s, const std::function<void(Sent &)> &change)
{
    change(s);
    return s;
}

} // namespace

Q_DECLARE_METATYPE(Reports)

class TestPeerTelemetry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void betweenTwoSamples_data();
    void betweenTwoSamples();
    void severalViewers();
    void outgoingRates();
};

// Motion is 0.35 * frames / 300 + 0.65 * bytes / 3,000,000, where both are increases since the
// last sample and each is limited to its full amount. Bytes are video and audio together.
void TestPeerTelemetry::betweenTwoSamples_data()
{
    QTest::addColumn<Reports>("before");
    QTest::addColumn<Reports>("after");
    QTest::addColumn<double>("motion");
    QTest::addColumn<double>("level");

    const Reports before = recorded(kBefore);
    // The level is 0 although the totals hold energy 1.0 over a duration of 10: only growth since
    // the last sample counts, and a duration that did not grow must not be divided by.
    QTest::newRow("nothing more sent") << before << before << 0.0 << 0.0;
    QTest::newRow("300 frames and 3,000,000 bytes: 1") << before << recorded(changed(kBefore, [](Sent &s) {
        s.frames += 300;
        s.videoBytes += 2'900'000;
        s.audioBytes += 100'000;
    })) << 1.0 << 0.0;
    QTest::newRow("150 frames and no bytes: 0.175")
        << before << recorded(changed(kBefore, [](Sent &s) { s.frames += 150; })) << 0.175 << 0.0;
    QTest::newRow("frames beyond 300 count as 300")
        << before << recorded(changed(kBefore, [](Sent &s) { s.frames += 5000; })) << 0.35 << 0.0;
    QTest::newRow("bytes beyond 3,000,000 count as 3,000,000")
        << before << recorded(changed(kBefore, [](Sent &s) { s.videoBytes += 40'000'000; })) << 0.65 << 0.0;
    QTest::newRow("totals that fell (viewer reconnected) count as nothing")
        << before << recorded(changed(kBefore, [](Sent &s) {
               s.frames = 10;
               s.videoBytes = 5000;
           })) << 0.0 << 0.0;

    Reports asText = before;
    // 1,500,000 more bytes and 100 more frames, with blanks around the number accepted: 0.325 +
    // 0.117 = 0.442.
    asText[0]["bytesSent"] = QStringLiteral("2500000");
    asText[0]["framesSent"] = QStringLiteral(" 1100 ");
    QTest::newRow("numbers given as text") << before << asText << 0.35 / 3 + 0.65 * 1.5 / 3 << 0.0;

    Reports notNumbers = before;
    notNumbers[0]["bytesSent"] = QStringLiteral("lots");
    notNumbers[0]["framesSent"] = std::numeric_limits<double>::quiet_NaN();
    // Read as a number, true would be a full level of 1. Without readable video bytes just the
    // 200,000 audio bytes remain, less than before, so motion is 0 too.
    notNumbers[5]["audioLevel"] = true;
    notNumbers[5]["totalAudioEnergy"] = std::numeric_limits<double>::infinity();
    QTest::newRow("flags, junk text and non-finite values are no numbers") << before << notNumbers << 0.0 << 0.0;

    const Reports lone{{{"type", "media-source"}, {"kind", "audio"}, {"audioLevel", 1.7}}};
    QTest::newRow("a level above 1 counts as 1") << Reports{} << lone << 0.0 << 1.0;
    // The energy gained is divided by the duration gained, 0.5 / 5 = 0.1, and the higher of this
    // and the momentary level is taken.
    QTest::newRow("microphone energy over duration") << before << recorded(changed(kBefore, [](Sent &s) {
        s.energy += 0.5;
        s.duration += 5.0;
        s.micLevel = 0.05;
    })) << 0.0 << 0.1;
    QTest::newRow("microphone level above the energy mean") << before << recorded(changed(kBefore, [](Sent &s) {
        s.energy += 0.5;
        s.duration += 5.0;
        s.micLevel = 0.4;
    })) << 0.0 << 0.4;
    // The inbound report carries an audio level as well, 0.9 here; the expected 0.02 comes from
    // the media source, the camera's own microphone.
    QTest::newRow("a viewer's talk-back is not the room's sound")
        << before << recorded(changed(kBefore, [](Sent &s) {
               s.talkLevel = 0.9;
               s.micLevel = 0.02;
           })) << 0.0 << 0.02;
    QTest::newRow("a viewer's own sending is not the camera's")
        << before << recorded(changed(kBefore, [](Sent &s) { s.viewerBytes += 3'000'000; })) << 0.0 << 0.0;

    // The first sample has no reports, so the full 60 frames and 1,500,000 bytes count as growth:
    // 0.07 + 0.325 = 0.395.
    const Reports legacy{{{"type", "outbound-rtp"}, {"mediaType", "video"}, {"bytesSent", 1'500'000.0},
        {"framesSent", 60}}};
    QTest::newRow("kind read from mediaType") << Reports{} << legacy << 0.35 * 60 / 300 + 0.65 * 0.5 << 0.0;
}

void TestPeerTelemetry::betweenTwoSamples()
{
    QFETCH(Reports, before);
    QFETCH(Reports, after);
    QFETCH(double, motion);
    QFETCH(double, level);

    PeerTelemetry telemetry;
    // Only sets the totals to compare with; its own result is of no interest.
    telemetry.sample({before});
    const TelemetrySample sample = telemetry.sample({after});
    QVERIFY2(qAbs(sample.motion - motion) < 1e-9, qPrintable(QString::number(sample.motion, 'g', 12)));
    QVERIFY2(qAbs(sample.soundLevel - level) < 1e-9, qPrintable(QString::number(sample.soundLevel, 'g', 12)));
    QVERIFY(!sample.statsUnavailable);
}

void TestPeerTelemetry::severalViewers()
{
    PeerTelemetry telemetry;
    const Sent start{1'000'000, 1000, 100'000, 0, 0, 0, 0, 0};
    telemetry.sample({recorded(start), recorded(start)});
    QCOMPARE(telemetry.lastBytesSent(), 2 * 1'100'000);
    QCOMPARE(telemetry.lastFramesSent(), 1000);

    // Bytes add up over the viewers; frames are the encoder's, so the largest count is taken.
    const Sent more = changed(start, [](Sent &s) {
        s.videoBytes += 1'500'000;
        s.frames += 150;
    });
    TelemetrySample sample = telemetry.sample({recorded(more), recorded(more)});
    // Together the two viewers gained 3,000,000 bytes, which is the full 0.65; the 150 frames give
    // 0.175 and are not doubled.
    QVERIFY(qAbs(sample.motion - (0.175 + 0.65)) < 1e-9);
    QCOMPARE(sample.videoBytesSent, 2 * 2'500'000);
    QCOMPARE(sample.audioBytesSent, 2 * 100'000);

    // A viewer whose statistics fail contributes nothing; the other still counts.
    const Sent evenMore = changed(more, [](Sent &s) { s.frames += 30; });
    // The byte sum drops from 5,200,000 to 2,600,000 as one viewer is missing, which counts as no
    // bytes. The 30 frames remain: 0.35 * 30 / 300 = 0.035.
    sample = telemetry.sample({std::nullopt, recorded(evenMore)});
    QVERIFY(sample.statsUnavailable);
    QVERIFY(qAbs(sample.motion - 0.035) < 1e-9);
    QCOMPARE(telemetry.lastBytesSent(), 2'600'000);

    // Every viewer failing keeps the totals, so the next delta covers the whole time.
    sample = telemetry.sample({std::nullopt});
    QVERIFY(sample.statsUnavailable);
    QCOMPARE(sample.motion, 0.0);
    QCOMPARE(telemetry.lastBytesSent(), 2'600'000);
    QCOMPARE(telemetry.lastFramesSent(), 1180);

    // No viewer: nothing measured, nothing forgotten.
    sample = telemetry.sample({});
    QCOMPARE(sample, TelemetrySample{});
    QCOMPARE(telemetry.lastBytesSent(), 2'600'000);
    QCOMPARE(telemetry.lastFramesSent(), 1180);
}

void TestPeerTelemetry::outgoingRates()
{
    using Snapshot = std::optional<StreamStatisticsSnapshot>;
    MonitoringStep step;
    Snapshot snapshot;
    const Sent start{1'000'000, 0, 100'000, 0, 0, 0, 0, 0};

    // The second argument is the time in milliseconds, so bytes * 8 / elapsed time is already
    // kbit/s. The snapshot holds audio first, then video.
    step.samplePeerTelemetry({recorded(start)}, 10'000, &snapshot);
    QCOMPARE(snapshot, std::nullopt); // nothing to compare with yet

    // 5 s later: 500,000 video bytes = 800 kbit/s, 40,000 audio bytes = 64 kbit/s.
    Sent later = changed(start, [](Sent &s) {
        s.videoBytes += 500'000;
        s.audioBytes += 40'000;
    });
    step.samplePeerTelemetry({recorded(later)}, 15'000, &snapshot);
    QCOMPARE(snapshot, (Snapshot{{64.0, 800.0}}));

    // No viewer: the last rates stay, and the reference stays too.
    step.samplePeerTelemetry({}, 20'000, &snapshot);
    // The snapshot held a value before, so the call itself has to clear it when there is no rate
    // to report.
    QCOMPARE(snapshot, std::nullopt);

    // So the next measurement covers the time since the last one with viewers.
    later.videoBytes += 100'000;
    step.samplePeerTelemetry({recorded(later)}, 20'000, &snapshot);
    // 100,000 bytes over the 5 s since 15,000 give 160 kbit/s, while audio stood still.
    QCOMPARE(snapshot, (Snapshot{{0.0, 160.0}}));

    // The same instant again gives no rate (no division by zero), but moves the reference.
    later.videoBytes += 100'000;
    step.samplePeerTelemetry({recorded(later)}, 20'000, &snapshot);
    QCOMPARE(snapshot, std::nullopt);

    // A viewer left, so the sums fell: that interval sent nothing.
    Sent fewer = changed(later, [](Sent &s) {
        s.videoBytes = 10'000;
        s.audioBytes = 1'000;
    });
    step.samplePeerTelemetry({recorded(fewer)}, 22'000, &snapshot);
    // Zero is a measured rate, unlike the empty snapshot of a call that could not measure.
    QCOMPARE(snapshot, (Snapshot{{0.0, 0.0}}));
}

QTEST_GUILESS_MAIN(TestPeerTelemetry)
#include "tst_peer_telemetry.moc"
