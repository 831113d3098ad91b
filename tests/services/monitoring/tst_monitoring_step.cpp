/*
 * Checks how one monitoring step turns a picture, a meter level and the viewers' statistics into
 * scores, a quality label and alerts. A MonitoringStep keeps the previous picture, the motion
 * score and the telemetry between calls to run(), while the detector passed in holds the alert
 * times. The tests therefore call run() in sequence on the same pair, changing just the input
 * fields that matter. Flat grey pictures make the motion predictable, and the time comes from the
 * input.
 */
#include <cmath>

#include <QtTest>

#include "services/monitoring/monitor_event_detector.h"
#include "services/monitoring/monitoring_step.h"

namespace {

// A sample holds one grey byte per pixel, so a picture is 96 * 54 = 5184 bytes.
constexpr int kStepWidth = 96;
constexpr int kStepHeight = 54;

Timestamp stepTime(qint64 offsetMs)
{
    return Timestamp::fromMicrosecondsSinceEpoch(1'781'000'000'000'000LL + offsetMs * 1000, false);
}

// Two flat pictures of different grey differ in every pixel, so any zone sees the change too. The
// cast keeps the byte for greys above 127, even where char is signed.
MotionFrameSample flat(int grey)
{
    return {kStepWidth, kStepHeight, QByteArray(kStepWidth * kStepHeight, char(grey))};
}

StreamVideoSettings withDangerZone()
{
    StreamVideoSettings::Fields fields;
    fields.dangerZoneEnabled = true;
    fields.dangerZones = {StreamVideoZone(0.5, 0.5, 0.5, 0.5)};
    return StreamVideoSettings(fields);
}

// One viewer whose camera microphone and received talk-back are at the given levels.
QList<std::optional<QList<QVariantMap>>> viewerHearing(double micLevel, double talkBackLevel)
{
    // The outer list has one entry per viewer. An entry without a value stands for statistics that
    // could not be fetched, as used in alertsOfOneStep().
    return {QList<QVariantMap>{
        {{"type", "media-source"}, {"kind", "audio"}, {"audioLevel", micLevel}},
        {{"type", "inbound-rtp"}, {"kind", "audio"}, {"audioLevel", talkBackLevel}},
    }};
}

QList<MonitorAlertType> alertTypesOf(const QList<MonitorAlert> &alerts)
{
    QList<MonitorAlertType> types;
    for (const MonitorAlert &alert : alerts)
        types << alert.type;
    return types;
}

} // namespace

class TestMonitoringStep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingWithoutDetector();
    void motionDecaysWithoutPictures();
    void soundFromTheCameraMicrophone_data();
    void soundFromTheCameraMicrophone();
    void alertsOfOneStep();
    void frameCaptureRunsOnceAtATime();
};

void TestMonitoringStep::nothingWithoutDetector()
{
    MonitoringStep step;
    MonitoringInput input;
    input.frame = flat(10);
    input.peerReports = {QList<QVariantMap>{{{"type", "outbound-rtp"}, {"kind", "video"}, {"bytesSent", 9000}}}};
    // Without a detector the step returns no outcome and leaves its state alone: the 9000 bytes of
    // the report must not reach the telemetry.
    QCOMPARE(step.run(input, nullptr).has_value(), false);
    QCOMPARE(step.telemetry().lastBytesSent(), 0);
    // The picture was not kept either: the next one is the first and scores 0.
    QCOMPARE(step.sampleFrameMotionScore(flat(200), {}), 0.0);
}

void TestMonitoringStep::motionDecaysWithoutPictures()
{
    MonitorEventDetector detector(0.5, 0.5);
    MonitoringStep step;
    MonitoringInput input;
    input.peerReports = {QList<QVariantMap>{}};
    input.frame = flat(10);
    // The time stays the same for the whole test, so the decay checked below goes by steps and not
    // by elapsed seconds.
    input.now = stepTime(0);
    step.run(input, &detector);
    input.frame = flat(60);
    // The first picture had nothing to be compared with; this one is 50 grey levels brighter
    // everywhere, which already gives the full score.
    QCOMPARE(step.run(input, &detector)->motionScore, 1.0);

    input.frame.reset();
    for (int i = 0; i < 4; ++i)
        step.run(input, &detector);
    // Each step without a picture multiplies the score by 0.82, so four of them leave about 0.452.
    QVERIFY(std::abs(step.motionScore() - std::pow(0.82, 4)) < 1e-12);

    // A telemetry estimate above the decayed score takes over (150 frames: 0.175).
    input.peerReports = {QList<QVariantMap>{{{"type", "outbound-rtp"}, {"kind", "video"}, {"framesSent", 150}}}};
    // Five more steps bring the decay to 0.82^9, about 0.168, and the step after them to about
    // 0.137. That is low enough for the estimate of 0.175 to win.
    for (int i = 0; i < 5; ++i)
        step.run(input, &detector);
    // framesSent is a running total, so going from 150 to 300 means 150 new frames.
    input.peerReports = {QList<QVariantMap>{{{"type", "outbound-rtp"}, {"kind", "video"}, {"framesSent", 300}}}};
    const MonitoringOutcome outcome = *step.run(input, &detector);
    QVERIFY(std::abs(outcome.motionScore - 0.175) < 1e-12);
    // The motion score exists without a picture, but the frame score does not, which keeps the two
    // sources apart.
    QCOMPARE(outcome.frameScore, std::nullopt);
}

// The expected level is the higher of the meter and the camera microphone: 0.0 and 0.7 give 0.7.
// Talk-back is what the viewer says, so even 1.0 there leaves the level at 0.05.
void TestMonitoringStep::soundFromTheCameraMicrophone_data()
{
    QTest::addColumn<double>("meter");
    QTest::addColumn<double>("mic");
    QTest::addColumn<double>("talkBack");
    QTest::addColumn<double>("level");
    QTest::addColumn<bool>("alert");

    QTest::newRow("quiet room") << 0.05 << 0.04 << 0.0 << 0.05 << false;
    QTest::newRow("loud meter") << 0.8 << 0.1 << 0.0 << 0.8 << true;
    QTest::newRow("loud in the statistics only") << 0.0 << 0.7 << 0.0 << 0.7 << true;
    QTest::newRow("loud talk-back alone") << 0.05 << 0.04 << 1.0 << 0.05 << false;
}

void TestMonitoringStep::soundFromTheCameraMicrophone()
{
    QFETCH(double, meter);
    QFETCH(double, mic);
    QFETCH(double, talkBack);
    QFETCH(double, level);
    QFETCH(bool, alert);

    MonitorEventDetector detector(0.5, 0.5); // sound threshold 0.5
    MonitoringStep step;
    MonitoringInput input;
    input.meterSoundLevel = meter;
    input.peerReports = viewerHearing(mic, talkBack);
    input.now = stepTime(0);
    const MonitoringOutcome outcome = *step.run(input, &detector);
    QCOMPARE(outcome.soundLevel, level);
    // Looks for the sound alert alone, so other alert types would not affect the result.
    QCOMPARE(alertTypesOf(outcome.alerts).contains(MonitorAlertType::sound), alert);
}

void TestMonitoringStep::alertsOfOneStep()
{
    MonitorEventDetector detector(0.55, 0.65); // motion threshold 0.45
    MonitoringStep step;
    MonitoringInput input;
    input.imageSettings = withDangerZone();
    input.quality = QStringLiteral("Good");
    input.frame = flat(10);
    input.now = stepTime(0);
    input.peerReports = {QList<QVariantMap>{}, std::nullopt};
    // The first picture only sets the baseline. As nothing fires, no quiet time has begun when the
    // next step comes 5 s later.
    QVERIFY(step.run(input, &detector)->alerts.isEmpty());

    // Everything moved: motion and danger zone fire; a viewer's failed statistics are named in the label.
    input.frame = flat(100);
    input.now = stepTime(5000);
    MonitoringOutcome outcome = *step.run(input, &detector);
    QCOMPARE(alertTypesOf(outcome.alerts), (QList<MonitorAlertType>{MonitorAlertType::motion, MonitorAlertType::dangerZone}));
    QCOMPARE(outcome.alerts[0].score, 1.0);
    // The danger zone has no threshold of its own and reports the one for motion, here 0.45.
    QCOMPARE(outcome.alerts[1].threshold, detector.motionThreshold());
    QCOMPARE(outcome.quality, QStringLiteral("Stats unavailable"));
    QCOMPARE(outcome.dangerZoneScore, 1.0);

    // After the quiet time, without a picture: the motion score has decayed but stays high, the danger zone score
    // is not reused.
    input.frame.reset();
    input.peerReports = {QList<QVariantMap>{}};
    input.now = stepTime(31'000);
    // The alerts fired at 5 s, so 26 s have passed and the quiet time of 25 s is over. One decay
    // step leaves 0.82, still above 0.45, so motion fires again.
    outcome = *step.run(input, &detector);
    QCOMPARE(alertTypesOf(outcome.alerts), (QList<MonitorAlertType>{MonitorAlertType::motion}));
    QCOMPARE(outcome.dangerZoneScore, 0.0);
    // The failed viewer is gone from the reports, so the label falls back to the quality given in
    // the input.
    QCOMPARE(outcome.quality, QStringLiteral("Good"));
}

void TestMonitoringStep::frameCaptureRunsOnceAtATime()
{
    MonitoringStep step;
    QVERIFY(step.beginFrameSample());
    QVERIFY(!step.beginFrameSample()); // a status build while the step's capture runs gets no frame
    step.endFrameSample();
    // Each successful beginFrameSample() needs its endFrameSample(); until then further attempts
    // are refused.
    QVERIFY(step.beginFrameSample());
}

QTEST_GUILESS_MAIN(TestMonitoringStep)
#include "tst_monitoring_step.moc"
