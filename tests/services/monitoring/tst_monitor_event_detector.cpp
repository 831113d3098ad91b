/*
 * Checks the event detector's thresholds, its alert conditions, the quiet time after an alert, and
 * the JSON of an alert. Samples go into process(), whose alert list is flattened to strings by
 * describe() or typesOf(), so that a mismatch prints readable text. Time is passed in with each
 * sample instead of being read from a clock, which lets a row jump 25 s or an hour without
 * waiting. A detector remembers when each alert type last fired, so tests of single samples need a
 * fresh one, while the quiet time tests must feed one detector in time order.
 */
#include <cmath>
#include <limits>

#include <QtTest>

#include "services/monitoring/monitor_event_detector.h"

namespace {

// Comparisons such as >= with NaN are false, so the rows using it check that a score that is not a
// number raises no alert.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A fixed starting instant; every sample time is an offset from it.
Timestamp detectorTime(qint64 offsetMs)
{
    // The offset is in milliseconds and the base in microseconds, hence the factor: 25'000 ms adds
    // 25'000'000 µs.
    return Timestamp::fromMicrosecondsSinceEpoch(1'781'000'000'000'000LL + offsetMs * 1000, true);
}

QString typeName(MonitorAlertType type)
{
    switch (type) {
    case MonitorAlertType::sound:
        return QStringLiteral("sound");
    case MonitorAlertType::motion:
        return QStringLiteral("motion");
    case MonitorAlertType::dangerZone:
        return QStringLiteral("dangerZone");
    case MonitorAlertType::lowBattery:
        return QStringLiteral("lowBattery");
    case MonitorAlertType::connectionWeak:
        return QStringLiteral("connectionWeak");
    }
    // Reached only for a value outside the enumerators above; the empty name then matches no
    // expected row.
    return {};
}

// "type score threshold" per alert, so a failing row shows exactly what came out.
QStringList describe(const QList<MonitorAlert> &alerts)
{
    // arg() prints a double with up to six significant digits, so 20.0 becomes "20" and a rounding
    // error far behind the decimal point does not upset the string comparison.
    QStringList lines;
    for (const MonitorAlert &alert : alerts)
        lines << QStringLiteral("%1 %2 %3").arg(typeName(alert.type)).arg(alert.score).arg(alert.threshold);
    return lines;
}

QStringList typesOf(const QList<MonitorAlert> &alerts)
{
    QStringList types;
    for (const MonitorAlert &alert : alerts)
        types << typeName(alert.type);
    return types;
}

} // namespace

// Each test builds its own detectors, so no quiet time carries over from one test or data row to
// the next.
class TestMonitorEventDetector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs a test with its rows through the _data suffix and runs the test once per row,
    // so both names must change together.
    void thresholds_data();
    void thresholds();
    void singleSample_data();
    void singleSample();
    void quietTime_data();
    void quietTime();
    void quietTimeIsPerType();
    void newDetectorForgetsQuietTime();
    void alertJson();
};

// The threshold is 1 minus the sensitivity, after the sensitivity is limited to 0.05..0.95. For
// example, -3.0 becomes 0.05 and gives 0.95, while 7.0 becomes 0.95 and gives 0.05.
void TestMonitorEventDetector::thresholds_data()
{
    QTest::addColumn<double>("sensitivity");
    QTest::addColumn<double>("threshold");
    QTest::newRow("0.65") << 0.65 << 0.35;
    QTest::newRow("0.5") << 0.5 << 0.5;
    QTest::newRow("0 clamps to 0.05") << 0.0 << 0.95;
    QTest::newRow("1 clamps to 0.95") << 1.0 << 0.05;
    QTest::newRow("below range") << -3.0 << 0.95;
    QTest::newRow("above range") << 7.0 << 0.05;
}

void TestMonitorEventDetector::thresholds()
{
    QFETCH(double, sensitivity);
    QFETCH(double, threshold);
    // Motion first, sound second: swapping the two would show here.
    const MonitorEventDetector motionOnly(sensitivity, 0.5);
    const MonitorEventDetector soundOnly(0.5, sensitivity);
    // A tolerance is used because 1 - sensitivity in binary floating point need not equal the
    // decimal literal of the row.
    QVERIFY(std::abs(motionOnly.motionThreshold() - threshold) < 1e-12);
    QVERIFY(std::abs(soundOnly.soundThreshold() - threshold) < 1e-12);
    // The argument left at 0.5 must be unaffected by the other one, including when that one is
    // clamped.
    QCOMPARE(motionOnly.soundThreshold(), 0.5);
    QCOMPARE(soundOnly.motionThreshold(), 0.5);
}

// Values are streamed by position, so each row must follow the column order and types exactly:
// danger zone score, motion score, then sound level. A plain int literal in a double column would
// be a type mismatch, hence 0.0 and 1.0.
void TestMonitorEventDetector::singleSample_data()
{
    QTest::addColumn<double>("motionSensitivity");
    QTest::addColumn<double>("soundSensitivity");
    QTest::addColumn<int>("battery");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<bool>("dangerZoneEnabled");
    QTest::addColumn<double>("dangerZoneScore");
    QTest::addColumn<double>("motionScore");
    QTest::addColumn<double>("soundLevel");
    QTest::addColumn<QStringList>("expected");

    const QString good = QStringLiteral("Good");
    QTest::newRow("calm") << 0.5 << 0.5 << 80 << good << true << 0.0 << 0.0 << 0.0 << QStringList {};

    // Sound, threshold 1 - 0.65 = 0.35.
    QTest::newRow("sound at threshold") << 0.5 << 0.65 << 80 << good << false << 0.0 << 0.0 << 0.35
                                        << QStringList { "sound 0.35 0.35" };
    // Together with the row above, this pins the comparison as inclusive: 0.35 fires and 0.3499
    // does not.
    QTest::newRow("sound just under") << 0.5 << 0.65 << 80 << good << false << 0.0 << 0.0 << 0.3499 << QStringList {};
    QTest::newRow("sound over") << 0.5 << 0.65 << 80 << good << false << 0.0 << 0.0 << 0.9
                                << QStringList { "sound 0.9 0.35" };
    // Sensitivity 1.0 is clamped to 0.95, which gives 0.05, the lowest threshold possible. A
    // condition written as "not below the threshold" would wrongly fire here.
    QTest::newRow("sound NaN, lowest threshold")
        << 0.5 << 1.0 << 80 << good << false << 0.0 << 0.0 << kNaN << QStringList {};

    // Motion, threshold 1 - 0.75 = 0.25.
    QTest::newRow("motion at threshold") << 0.75 << 0.5 << 80 << good << false << 0.0 << 1.0 - 0.75 << 0.0
                                         << QStringList { "motion 0.25 0.25" };
    QTest::newRow("motion just under") << 0.75 << 0.5 << 80 << good << false << 0.0 << 0.2499 << 0.0 << QStringList {};
    QTest::newRow("motion over") << 0.75 << 0.5 << 80 << good << false << 0.0 << 0.6 << 0.0
                                 << QStringList { "motion 0.6 0.25" };
    QTest::newRow("motion NaN, lowest threshold")
        << 1.0 << 0.5 << 80 << good << false << 0.0 << kNaN << 0.0 << QStringList {};
    // Motion is sensitive and sound is not: a mid value fires motion only.
    QTest::newRow("argument order") << 0.9 << 0.1 << 80 << good << false << 0.0 << 0.5 << 0.5
                                    << QStringList { "motion 0.5 0.1" };

    // Danger zone: the motion threshold, only when enabled, independent of the motion alert.
    QTest::newRow("danger zone at motion threshold")
        << 0.75 << 0.5 << 80 << good << true << 1.0 - 0.75 << 0.0 << 0.0 << QStringList { "dangerZone 0.25 0.25" };
    QTest::newRow("danger zone just under")
        << 0.75 << 0.5 << 80 << good << true << 0.2499 << 0.0 << 0.0 << QStringList {};
    // The score of 1.0 is far above the threshold of 0.25, so the disabled flag alone holds the
    // alert back.
    QTest::newRow("danger zone disabled") << 0.75 << 0.5 << 80 << good << false << 1.0 << 0.0 << 0.0 << QStringList {};
    QTest::newRow("danger zone NaN") << 1.0 << 0.5 << 80 << good << true << kNaN << 0.0 << 0.0 << QStringList {};
    // The two scores differ to show that each alert carries its own, although both share the
    // threshold of 0.25.
    QTest::newRow("motion and danger zone together") << 0.75 << 0.5 << 80 << good << true << 0.8 << 0.7 << 0.0
                                                     << QStringList { "motion 0.7 0.25", "dangerZone 0.8 0.25" };

    // Battery.
    QTest::newRow("battery 21") << 0.5 << 0.5 << 21 << good << false << 0.0 << 0.0 << 0.0 << QStringList {};
    // The battery condition runs the other way: it fires at or below 20, and the alert reports the
    // level as its score.
    QTest::newRow("battery 20") << 0.5 << 0.5 << 20 << good << false << 0.0 << 0.0 << 0.0
                                << QStringList { "lowBattery 20 20" };
    QTest::newRow("battery 3") << 0.5 << 0.5 << 3 << good << false << 0.0 << 0.0 << 0.0
                               << QStringList { "lowBattery 3 20" };

    // Connection label: "weak" anywhere, in any letter case.
    QTest::newRow("Weak") << 0.5 << 0.5 << 80 << QStringLiteral("Weak") << false << 0.0 << 0.0 << 0.0
                          << QStringList { "connectionWeak 1 1" };
    QTest::newRow("WEAK inside a label") << 0.5 << 0.5 << 80 << QStringLiteral("Very WEAK link") << false << 0.0 << 0.0
                                         << 0.0 << QStringList { "connectionWeak 1 1" };
    QTest::newRow("weak lower case") << 0.5 << 0.5 << 80 << QStringLiteral("weak") << false << 0.0 << 0.0 << 0.0
                                     << QStringList { "connectionWeak 1 1" };
    // A bad connection whose label lacks the word "weak" raises no alert.
    QTest::newRow("Failed") << 0.5 << 0.5 << 80 << QStringLiteral("Failed") << false << 0.0 << 0.0 << 0.0
                            << QStringList {};
    QTest::newRow("empty label") << 0.5 << 0.5 << 80 << QString() << false << 0.0 << 0.0 << 0.0 << QStringList {};

    // The list comparison also fixes the order of the alerts, which differs from the column order:
    // the inputs 0.6, 0.7 and 0.8 come back as sound 0.8, motion 0.7, danger zone 0.6.
    QTest::newRow("everything, in order") << 0.5 << 0.5 << 10 << QStringLiteral("Weak") << true << 0.6 << 0.7 << 0.8
                                          << QStringList { "sound 0.8 0.5", "motion 0.7 0.5", "dangerZone 0.6 0.5",
                                                 "lowBattery 10 20", "connectionWeak 1 1" };
}

void TestMonitorEventDetector::singleSample()
{
    QFETCH(double, motionSensitivity);
    QFETCH(double, soundSensitivity);
    QFETCH(int, battery);
    QFETCH(QString, quality);
    QFETCH(bool, dangerZoneEnabled);
    QFETCH(double, dangerZoneScore);
    QFETCH(double, motionScore);
    QFETCH(double, soundLevel);
    QFETCH(QStringList, expected);

    // A new detector per row means that nothing is held back by an earlier alert.
    MonitorEventDetector detector(motionSensitivity, soundSensitivity);
    const QList<MonitorAlert> alerts
        = detector.process(battery, quality, dangerZoneEnabled, detectorTime(0), dangerZoneScore, motionScore, soundLevel);
    QCOMPARE(describe(alerts), expected);
    // Alerts are stamped with the time of the sample, not with the current time.
    for (const MonitorAlert &alert : alerts)
        QCOMPARE(alert.createdAt, detectorTime(0));
}

void TestMonitorEventDetector::quietTime_data()
{
    // Every sample has all five conditions true; each type keeps its own quiet time, all on the same schedule.
    QTest::addColumn<QList<qint64>>("offsetsMs");
    // Entry i tells whether sample i fires, so both lists need the same length.
    QTest::addColumn<QList<bool>>("fires");
    // The quiet time is 25 s and its end is inclusive: 24'900 ms is held back, 25'000 ms fires.
    QTest::newRow("24.9 s, then 25.0 s after the first")
        << QList<qint64> { 0, 24'900, 25'000 } << QList<bool> { true, false, true };
    // The sample at 30 s comes only 10 s after the suppressed one but 30 s after the alert at 0,
    // and the latter counts.
    QTest::newRow("a suppressed alert does not move the time")
        << QList<qint64> { 0, 20'000, 30'000 } << QList<bool> { true, false, true };
    // Alerts come at 0, 25 and 50 s. The samples at 30 and 45 s are 5 and 20 s after the second
    // alert and stay silent.
    QTest::newRow("every 5 s while the condition lasts") << QList<qint64> { 0, 5'000, 10'000, 15'000, 20'000, 25'000,
        30'000, 45'000, 50'000 } << QList<bool> { true, false, false, false, false, true, false, false, true };
    QTest::newRow("long gaps") << QList<qint64> { 0, 60'000, 61'000, 3'600'000 }
                               << QList<bool> { true, true, false, true };
    // An elapsed time of zero lies within the quiet time, which differs from having no earlier
    // alert.
    QTest::newRow("the same instant twice") << QList<qint64> { 0, 0 } << QList<bool> { true, false };
}

void TestMonitorEventDetector::quietTime()
{
    QFETCH(QList<qint64>, offsetsMs);
    QFETCH(QList<bool>, fires);
    const QStringList all { "sound", "motion", "dangerZone", "lowBattery", "connectionWeak" };

    // One detector serves all samples of a row, because the remembered alert times are what is
    // tested.
    MonitorEventDetector detector(0.5, 0.5);
    for (int i = 0; i < offsetsMs.size(); ++i) {
        const auto alerts = detector.process(5, QStringLiteral("Weak"), true, detectorTime(offsetsMs[i]), 1.0, 1.0, 1.0);
        // Either all five types fire or none does; a partial list fails, and the message names the
        // sample and its offset.
        QVERIFY2(typesOf(alerts) == (fires[i] ? all : QStringList {}),
            qPrintable(
                QStringLiteral("sample %1 at %2 ms: %3").arg(i).arg(offsetsMs[i]).arg(typesOf(alerts).join(','))));
    }
}

void TestMonitorEventDetector::quietTimeIsPerType()
{
    MonitorEventDetector detector(0.5, 0.5);
    // Motion fires first, with the danger zone off.
    QCOMPARE(typesOf(detector.process(80, "Good", false, detectorTime(0), 0.0, 0.9, 0.0)), QStringList { "motion" });
    // Ten seconds later motion is still quiet, but the danger zone and sound have never fired.
    QCOMPARE(typesOf(detector.process(80, "Good", true, detectorTime(10'000), 0.9, 0.9, 0.9)),
        (QStringList { "sound", "dangerZone" }));
    // Motion's quiet time ends 25 s after its own alert, not after the others.
    QCOMPARE(typesOf(detector.process(80, "Good", true, detectorTime(25'000), 0.9, 0.9, 0.9)), QStringList { "motion" });
    // Sound and the danger zone last fired at 10 s, exactly 25 s ago. Motion fired at 25 s, so it
    // has 15 s of quiet left.
    QCOMPARE(typesOf(detector.process(80, "Good", true, detectorTime(35'000), 0.9, 0.9, 0.9)),
        (QStringList { "sound", "dangerZone" }));
}

void TestMonitorEventDetector::newDetectorForgetsQuietTime()
{
    MonitorEventDetector first(0.5, 0.5);
    QCOMPARE(first.process(80, "Good", false, detectorTime(0), 0.0, 0.0, 0.9).size(), 1);
    QCOMPARE(first.process(80, "Good", false, detectorTime(1'000), 0.0, 0.0, 0.9).size(), 0);
    // The same sample at the same instant was just suppressed by the first detector. That it fires
    // here shows that the alert times belong to the instance and are not shared.
    MonitorEventDetector second(0.5, 0.5);
    QCOMPARE(typesOf(second.process(80, "Good", false, detectorTime(1'000), 0.0, 0.0, 0.9)), QStringList { "sound" });
}

void TestMonitorEventDetector::alertJson()
{
    const Timestamp createdAt = Timestamp::parse(QStringLiteral("2026-03-04T05:06:07.089Z")).value();
    const MonitorAlert alert { MonitorAlertType::lowBattery, 20.0, 20.0, createdAt };
    // The JSON leaves out the alert type; a reader has to get it from elsewhere. Whole numbers
    // keep their ".0" and the milliseconds keep their leading zero, since the text is compared
    // exactly.
    QCOMPARE(dumpJson(alert.toJson()),
        QStringLiteral(R"({"score":20.0,"threshold":20.0,"createdAt":"2026-03-04T05:06:07.089Z"})"));
    const MonitorAlert sound { MonitorAlertType::sound, 0.5, 0.35, createdAt };
    QCOMPARE(dumpJson(sound.toJson()),
        QStringLiteral(R"({"score":0.5,"threshold":0.35,"createdAt":"2026-03-04T05:06:07.089Z"})"));
}

// Supplies main() with a core application, so no display is needed. The include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMonitorEventDetector)
#include "tst_monitor_event_detector.moc"
