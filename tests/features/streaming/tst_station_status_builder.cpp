/*
 * Builds camera status messages from in-memory sources and checks when the battery is read, which
 * JSON key each light sets, and how the quality label reaches both the message and its history. A
 * test sets up a fixture, changes one of its sources and calls `build(soundLevel,
 * refreshBattery)`, then compares the returned message or its JSON form. The builder remembers the
 * last battery percentage between builds, so the number and order of builds within a test matter.
 * Each data row gets a fixture of its own, which keeps that memory from leaking into the next row.
 */
#include <QtTest>

#include "features/streaming/capture/camera_switch.h"
#include "features/streaming/capture/station_lights.h"
#include "features/streaming/commands/online_video_playback.h"
#include "features/streaming/monitoring/station_monitoring.h"
#include "features/streaming/status/connection_quality.h"
#include "features/streaming/status/station_status_builder.h"
#include "services/audio/monitor_audio_service.h"

namespace {

/// The units a status is built from, each as a test can set it; a battery reading of -1 cannot be read.
struct StatusSourcesFixture
{
    // Looked up by the battery callback at each read, so a test may change it between two builds
    // of the same builder.
    int batteryReading = -1;
    ConnectionQuality quality { QStringLiteral("Ready") };
    StationMonitoring monitoring { {} };
    // A light that is available and accepts every request, so that toggling changes its state
    // without hardware.
    StationLights lights { {
        .available = [] { return true; },
        .set = [](bool) { return true; },
        .refused = [] {},
    } };
    CameraSwitch camera { { .capture = nullptr } };
    OnlineVideoPlayback onlineVideo;
    MonitorAudioService audio;
    // Must stay the last member: members are initialised in declaration order, and this one is
    // handed the objects above it. The battery callback captures `this`, so a fixture has to stay
    // where it was created.
    StationStatusBuilder builder { {
        .settings = [] { return BabyMonitorSettings(); },
        .readBattery
        = [this]() -> std::optional<int> { return batteryReading < 0 ? std::nullopt : std::optional(batteryReading); },
        .viewerCount = [] { return 0; },
        .viewerDetails = [] { return QList<ActiveViewerInfo>(); },
        .quality = quality,
        .monitoring = monitoring,
        .lights = lights,
        .camera = camera,
        .cameras = [] { return Json::array(); },
        .onlineVideo = onlineVideo,
        .lastCommand = [] { return QString(); },
        .audio = audio,
        .supportsBackgroundAudio = [] { return true; },
        .imageSettings = [] { return StreamVideoSettings(); },
        .lullabies = [] { return QList<LullabyTrack>(); },
    } };
};

} // namespace

class TestStationStatusBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `refresh` and `readings` run in parallel, one entry per status, and must be equally long. In
    // "asked again" 42 is taken, 10 is passed over because nobody asked, and 7 is taken, so the
    // last status shows 7.
    void theBatteryIsReadOnlyWhenAsked_data()
    {
        QTest::addColumn<QList<bool>>("refresh"); // one status each
        QTest::addColumn<QList<int>>("readings"); // what the battery says at that status
        QTest::addColumn<int>("percent"); // in the last status
        QTest::newRow("read") << QList<bool> { true } << QList<int> { 42 } << 42;
        // 100 is what the builder reports until a reading has succeeded; the 42 on offer must not
        // show up.
        QTest::newRow("not asked") << QList<bool> { false } << QList<int> { 42 } << 100;
        QTest::newRow("unreadable before any reading") << QList<bool> { true } << QList<int> { -1 } << 100;
        QTest::newRow("unreadable keeps the last") << QList<bool> { true, true } << QList<int> { 42, -1 } << 42;
        QTest::newRow("not asked keeps the last") << QList<bool> { true, false } << QList<int> { 42, 10 } << 42;
        QTest::newRow("asked again") << QList<bool> { true, false, true } << QList<int> { 42, 10, 7 } << 7;
    }

    void theBatteryIsReadOnlyWhenAsked()
    {
        QFETCH(QList<bool>, refresh);
        QFETCH(QList<int>, readings);
        QFETCH(int, percent);
        StatusSourcesFixture sources;
        StreamStatusMessage status;
        // All statuses of a row come from the same builder, since what it keeps from one to the
        // next is what is tested.
        for (qsizetype i = 0; i < refresh.size(); ++i) {
            sources.batteryReading = readings.at(i);
            status = sources.builder.build(0.0, refresh.at(i));
        }
        // The message and the builder's own getter have to agree after the last build.
        QCOMPARE(status.batteryPercent, percent);
        QCOMPARE(sources.builder.batteryPercent(), percent);
    }

    // Viewers read the lights by key: each light reaches its own key and no other.
    void eachLightReachesItsOwnKey_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("lit");
        QTest::newRow("none") << "" << QStringList {};
        QTest::newRow("night mode, the torch with it") << "night_mode" << QStringList { "nightMode", "lightOn" };
        QTest::newRow("torch") << "light" << QStringList { "lightOn" };
        QTest::newRow("screen light") << "screen_light" << QStringList { "screenLightOn" };
        QTest::newRow("black screen") << "screen_blackout" << QStringList { "screenBlackout" };
    }

    void eachLightReachesItsOwnKey()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, lit);
        StatusSourcesFixture sources;
        // The "none" row has an empty command, which matches no branch and leaves every light off.
        if (command == QLatin1String("night_mode"))
            sources.lights.toggleNightMode();
        else if (command == QLatin1String("light"))
            sources.lights.toggleLight();
        else if (command == QLatin1String("screen_light"))
            sources.lights.applyNightLight(Json { { "mode", "screen" } });
        else if (command == QLatin1String("screen_blackout"))
            sources.lights.setScreenBlackout(true);
        // Goes through the JSON form because the key names exist only there.
        const Json status = sources.builder.build(0.0, false).toJson();
        // Checks all four keys, not just the lit ones, so a light that also shows under a foreign
        // key fails. The key doubles as the failure message.
        for (const char *key : { "nightMode", "lightOn", "screenLightOn", "screenBlackout" })
            QVERIFY2(status.at(key).get<bool>() == lit.contains(QLatin1String(key)), key);
    }

    // Exactly two builds happen here, and the history must hold exactly two scores; one more call
    // to `build` would add a third.
    void eachStatusRecordsTheQualityItReports()
    {
        StatusSourcesFixture sources;
        QCOMPARE(sources.builder.build(0.25, false).quality, QStringLiteral("Ready"));
        sources.quality.setLabel(QStringLiteral("Disconnected"));
        const StreamStatusMessage status = sources.builder.build(0.25, false);
        QCOMPARE(status.quality, QStringLiteral("Disconnected"));
        QCOMPARE(status.soundLevel, 0.25);
        // The overlay's history has one sample per status, in order.
        QCOMPARE(sources.quality.scores(),
            QList<qreal>({ qualityScoreForLabel(QStringLiteral("Ready")),
                qualityScoreForLabel(QStringLiteral("Disconnected")) }));
    }
};

// Runs on a core application without a display. The include below it is needed because the class
// with `Q_OBJECT` is defined in a source file.
QTEST_GUILESS_MAIN(TestStationStatusBuilder)
#include "tst_station_status_builder.moc"
