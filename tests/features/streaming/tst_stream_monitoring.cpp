#include <algorithm>

#include <QElapsedTimer>
#include <QtTest>

#include "camera_test_fixture.h"
#include "lan_test_camera.h"
#include "platform/media/camera_peer.h"
#include "platform/media/media_runtime.h"
#include "services/monitoring/monitor_event_detector.h"
#include "support/cloud_stand_in.h"

namespace {

/// SMPTE bars scrolling by 40 pixels a frame: two samples half a second apart (about 12 frames) differ by roughly
/// 480 pixels, far more than a bar's width, so nearly every pixel of the bars changes. The still picture is the
/// same bars standing.
MediaRuntime::TestSourceLook look(int horizontalSpeed, double toneVolume)
{
    MediaRuntime::TestSourceLook look;
    look.videoPattern = "smpte";
    look.horizontalSpeed = horizontalSpeed;
    look.toneVolume = toneVolume;
    return look;
}

constexpr double kLoudTone = 0.3; // RMS about -13.5 dBFS: meter level 0.775, over the default threshold 0.35
constexpr double kQuietTone = 0.0005; // about -72 dBFS: meter level 0

/// A clock that runs `factor` times faster than the real one from the moment it is made.
std::function<Timestamp()> fastClock(int factor)
{
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    const Timestamp origin = Timestamp::now();
    return [started, origin, factor] { return origin.addMilliseconds(started->elapsed() * factor); };
}

QList<EventLogEntry> eventsOfType(const QList<EventLogEntry> &events, const QString &type)
{
    QList<EventLogEntry> found;
    for (const EventLogEntry &entry : events) {
        if (entry.type() == type)
            found.append(entry);
    }
    return found;
}

QList<MonitorEventHistoryEntry> historyOfType(const AppState &appState, const QString &type)
{
    QList<MonitorEventHistoryEntry> found;
    for (const MonitorEventHistoryEntry &entry : appState.monitorEventHistory()) {
        if (entry.type() == type)
            found.append(entry);
    }
    return found;
}

/// The times the camera gave its alerts, in order, in milliseconds.
QList<qint64> alertTimes(const QList<EventLogEntry> &events)
{
    QList<qint64> times;
    for (const EventLogEntry &entry : events) {
        const std::optional<Timestamp> at = Timestamp::parse(QString::fromStdString(entry.data().value("createdAt", "")));
        if (at)
            times.append(at->millisecondsSinceEpoch());
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

class TestStreamMonitoring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { MediaRuntime::setTestSourceLook({}); }

    void motionFromThePicture_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("alerts");
        QTest::newRow("moving") << 40 << true;
        QTest::newRow("still") << 0 << false;
    }
    /// The camera compares its pictures inside the motion area and the danger zone: a moving picture raises
    /// motion and danger-zone events and motion entries in the alert history, a still one nothing.
    void motionFromThePicture()
    {
        QFETCH(int, speed);
        QFETCH(bool, alerts);
        MediaRuntime::setTestSourceLook(look(speed, kQuietTone));
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        LanCamera camera(cloud.httpBase());
        AppState &appState = *camera.installation.appState;
        QVERIFY(allocateEarlier(cloud.httpBase(), appState));
        StreamVideoSettings::Fields image;
        image.motionRegionLeft = 0.05;
        image.motionRegionTop = 0.05;
        image.motionRegionWidth = 0.9;
        image.motionRegionHeight = 0.6;
        image.dangerZoneEnabled = true;
        image.dangerZones = { StreamVideoZone(0.1, 0.1, 0.3, 0.3) };
        camera.installation.setSettings({ .streamVideoSettings = StreamVideoSettings(image) });
        // Only the monitoring step takes pictures here, so two of them are always half a second apart.
        StreamScreenState::Timing timing = fastTiming();
        timing.statusIntervalMs = 60'000;
        QVERIFY(camera.start(false, timing));

        if (alerts) {
            QList<EventLogEntry> events;
            QTRY_VERIFY(!eventsOfType(events = activityOf(cloud.httpBase(), appState), "motion_detected").isEmpty());
            QTRY_VERIFY(!eventsOfType(events = activityOf(cloud.httpBase(), appState), "danger_zone_motion_detected")
                             .isEmpty());
            const Json data = eventsOfType(events, "motion_detected").front().data();
            QCOMPARE(keysOf(data), QStringList({ "sourceClientId", "score", "threshold", "createdAt" }));
            QVERIFY(qFuzzyCompare(data["threshold"].get<double>(), 1 - 0.55));
            QVERIFY(data["score"].get<double>() >= 0.45);

            const QList<MonitorEventHistoryEntry> history = historyOfType(appState, "motion");
            QCOMPARE(history.size(), 1); // the next one waits for the 25 s quiet time
            QCOMPARE(history.front().role(), "camera");
            QCOMPARE(history.front().streamId(), appState.sourceStreamId());
            QCOMPARE(history.front().childId(), camera.state->session()->childId());
            QVERIFY(qFuzzyCompare(history.front().score(), data["score"].get<double>()));
            QVERIFY(qFuzzyCompare(history.front().threshold(), 1 - 0.55));
            // Danger-zone alerts are events only.
            QCOMPARE(appState.monitorEventHistory().size(), 1);
        } else {
            QTest::qWait(3000);
            const QList<EventLogEntry> events = activityOf(cloud.httpBase(), appState);
            QVERIFY(eventsOfType(events, "motion_detected").isEmpty());
            QVERIFY(eventsOfType(events, "danger_zone_motion_detected").isEmpty());
            QVERIFY(appState.monitorEventHistory().isEmpty());
            QCOMPARE(camera.state->motionScore(), 0.0);
            QCOMPARE(camera.state->dangerZoneScore(), 0.0);
        }
    }

    void soundFromTheMicrophone_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("loud");
        QTest::newRow("loud tone") << kLoudTone << true;
        QTest::newRow("quiet tone") << kQuietTone << false;
    }
    /// The microphone's meter level raises a sound alert, then again each time the 25 s quiet time has passed.
    /// The camera's clock runs fast here, a step every 5 s of its time: 25 times for the quiet tone, which must
    /// raise nothing in 150 s of it; 10 times for the loud one, so that a timer a loaded machine holds back for a
    /// second or two is still within one quiet time.
    void soundFromTheMicrophone()
    {
        QFETCH(double, volume);
        QFETCH(bool, loud);
        MediaRuntime::setTestSourceLook(look(0, volume));
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        LanCamera camera(cloud.httpBase());
        AppState &appState = *camera.installation.appState;
        QVERIFY(allocateEarlier(cloud.httpBase(), appState));
        const int clockFactor = loud ? 10 : 25;
        StreamScreenState::Timing timing = fastTiming();
        timing.alertIntervalMs = 5000 / clockFactor;
        QVERIFY(camera.start(false, timing, fastClock(clockFactor)));

        if (loud) // four alerts: the first and three after a quiet time each
            QTRY_VERIFY_WITH_TIMEOUT(historyOfType(appState, "sound").size() >= 4, 60000);
        else
            QTest::qWait(6000); // 150 s of the camera's time
        // History first: each entry follows its event's delivery, so no entry lacks its event.
        const QList<MonitorEventHistoryEntry> history = historyOfType(appState, "sound");
        const QList<EventLogEntry> sounds = eventsOfType(activityOf(cloud.httpBase(), appState), "sound_detected");

        // The status carries the same level.
        SignallingViewer listener(QStringLiteral("ws://127.0.0.1:%1/ws").arg(camera.port), QStringLiteral("listener"));
        listener.join(appState.sourcePairingCode(), appState.sourceStreamId());
        QTRY_VERIFY(!listener.ofType("status").empty());
        const double shown = listener.ofType("status").back().value("soundLevel", -1.0);
        QVERIFY2(qAbs(shown - (loud ? 0.775 : 0.0)) < 0.03, QByteArray::number(shown));

        if (!loud) {
            QVERIFY(sounds.isEmpty());
            QVERIFY(history.isEmpty());
            QVERIFY(camera.state->meterSoundLevel() < 0.05);
            return;
        }
        // The meter reads the RMS level: a sine at 0.3 of full scale is -13.5 dBFS (its peak would be -10.5).
        QVERIFY2(qAbs(camera.state->meterSoundLevel() - 0.775) < 0.02, QByteArray::number(camera.state->meterSoundLevel()));
        const QList<qint64> times = alertTimes(sounds);
        QVERIFY2(times.size() >= 4, QByteArray::number(times.size()));
        for (int i = 1; i < times.size(); ++i) {
            const qint64 gap = times[i] - times[i - 1];
            // At least the quiet time, and less than two: none was skipped.
            QVERIFY2(gap >= MonitorEventDetector::kCooldownMs && gap < 2 * MonitorEventDetector::kCooldownMs,
                QByteArray::number(gap));
        }
        // An alert or two may have been delivered between the two reads.
        QVERIFY2(history.size() <= times.size() && history.size() >= times.size() - 2,
            qPrintable(QStringLiteral("%1 entries, %2 events").arg(history.size()).arg(times.size())));
        QCOMPARE(history.front().role(), "camera");
        QVERIFY(qFuzzyCompare(history.front().threshold(), 0.35));
        QVERIFY(history.front().score() > 0.7);
    }

    /// A viewer talking back loudly is heard at the camera, yet its voice is not the room's sound: no sound alert.
    void talkBackRaisesNoSoundAlert()
    {
        MediaRuntime::setTestSourceLook(look(0, kQuietTone));
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        LanCamera camera(cloud.httpBase());
        AppState &appState = *camera.installation.appState;
        QVERIFY(allocateEarlier(cloud.httpBase(), appState));
        StreamScreenState::Timing timing = fastTiming();
        timing.alertIntervalMs = 100;
        const std::function<Timestamp()> cameraClock = fastClock(50);
        QVERIFY(camera.start(false, timing, cameraClock));

        // The viewer's microphone (made when it takes the offer) is loud.
        MediaRuntime::setTestSourceLook(look(0, 0.9));
        std::unique_ptr<LanViewer> viewer = camera.viewer("talker", "tablet-1");
        // A first picture on a loaded two-core machine can take many seconds; the wait ends as soon as it comes.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->frames() > 5, 40000);
        CameraPeer *peer = camera.state->peerOf("talker");
        QTRY_VERIFY(peer->hasTalkAudio());
        viewer->peer->setTalkBackEnabled(true);
        viewer->say(Json { { "type", "talk-state" }, { "active", true } });
        QTRY_VERIFY(peer->talkAudioLevel() > 0.5);

        // More than four quiet times of the camera's clock with the viewer heard throughout, and statuses built
        // meanwhile from the viewer's statistics: each of them is a measurement that could have counted its voice.
        const qint64 heardFrom = cameraClock().millisecondsSinceEpoch();
        const size_t statusesBefore = viewer->ofType("status").size();
        QTRY_VERIFY(cameraClock().millisecondsSinceEpoch() - heardFrom > 4 * MonitorEventDetector::kCooldownMs
            && viewer->ofType("status").size() >= statusesBefore + 5);
        QVERIFY(peer->talkAudioLevel() > 0.5);
        QVERIFY(eventsOfType(activityOf(cloud.httpBase(), appState), "sound_detected").isEmpty());
        QVERIFY(historyOfType(appState, "sound").isEmpty());
        QVERIFY(camera.state->meterSoundLevel() < 0.05);
        const std::vector<Json> statuses = viewer->ofType("status");
        for (size_t i = statusesBefore; i < statuses.size(); ++i) {
            const double shown = statuses[i].value("soundLevel", -1.0);
            QVERIFY2(shown >= 0 && shown < 0.05, QByteArray::number(shown));
        }
        // The viewer's statistics were read all along: the camera measured what it sends. The rate shown is that of
        // the last two reads, which may lie a moment apart (a status and a monitoring step read together) and then
        // read nothing sent in between: the next step's reading shows the rate again.
        QTRY_VERIFY(camera.state->statistics()->audioKbps() > 0);
        QVERIFY(camera.state->quality() != MonitoringStep::kStatsUnavailable);
    }

    /// With a viewer watching, each sample of the viewers' byte counters publishes the outgoing rates.
    void outgoingRates()
    {
        LanCamera camera;
        QVERIFY(camera.start(false));
        // Every status (400 ms here) reads the battery once, after its sample of the counters.
        int statusSamples = 0;
        camera.state->setBatteryStatusService(BatteryStatusService([&statusSamples]() -> std::optional<int> {
            ++statusSamples;
            return std::nullopt;
        }));
        QSignalSpy published(camera.state->statistics(), &StreamStatisticsModel::statisticsChanged);
        std::vector<StreamStatisticsSnapshot> rates;
        QObject::connect(camera.state->statistics(), &StreamStatisticsModel::statisticsChanged, camera.state.get(),
            [&rates, &camera] { rates.push_back(camera.state->statistics()->statistics()); });
        std::unique_ptr<LanViewer> viewer = camera.viewer("watcher", "tablet-1");
        QTRY_VERIFY(viewer->frames() > 24);
        rates.clear();
        QTRY_VERIFY(rates.size() >= 7);
        // A rate covers the time since the previous sample of either sampler (the status and the monitoring step),
        // which is a moment when the two sample together or a late timer tick meets the next one: nothing or a
        // single packet was sent then. Their typical rate is the measure.
        const auto median = [&rates](double StreamStatisticsSnapshot::*rate) {
            std::vector<double> values;
            for (const StreamStatisticsSnapshot &snapshot : rates)
                values.push_back(snapshot.*rate);
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            return values[values.size() / 2];
        };
        // Opus at 48 kbit/s and H.264 under the profile's 1500 kbit/s (a test picture compresses well).
        const double audioKbps = median(&StreamStatisticsSnapshot::audioKbps);
        const double videoKbps = median(&StreamStatisticsSnapshot::videoKbps);
        QVERIFY2(audioKbps > 8 && audioKbps < 120, QByteArray::number(audioKbps));
        QVERIFY2(videoKbps > 5 && videoKbps < 4000, QByteArray::number(videoKbps));

        // Without viewers the totals are 0: the last rates stay rather than dropping to nothing. A sample begun
        // while the viewer was there may still end after it left; from the next status on, nothing is published.
        viewer->client.close();
        QTRY_COMPARE(camera.state->viewers(), 0);
        int samplesThen = statusSamples;
        QTRY_VERIFY(statusSamples > samplesThen);
        published.clear();
        const StreamStatisticsSnapshot last = camera.state->statistics()->statistics();
        samplesThen = statusSamples;
        QTRY_VERIFY(statusSamples >= samplesThen + 3);
        QCOMPARE(published.size(), 0);
        QVERIFY(camera.state->statistics()->statistics() == last);
    }
};

QTEST_MAIN(TestStreamMonitoring)
#include "tst_stream_monitoring.moc"
