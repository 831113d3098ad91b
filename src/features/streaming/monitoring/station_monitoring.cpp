/*
 * Collects one round of viewer statistics, then scores the picture and sound in the callback that
 * follows. Both public samplers go through _samplePeerReports, which calls back when the last peer
 * has answered or the time limit has passed. They then share _step, _meterSoundLevel and the
 * stored scores. sampleAlerts also needs the detector that takeSettings creates, while a status
 * sample works without it.
 */
#include "features/streaming/monitoring/station_monitoring.h"

#include <QPointer>
#include <QTimer>

#include "features/streaming/status/stream_status_message.h"
#include "platform/media/camera_peer.h"
#include "services/monitoring/monitor_event_detector.h"

namespace {

// A viewer whose statistics have not come back by then counts as unreadable for this sample.
constexpr int kStatsWaitMs = 2000;

// The answers of one round of statistics reads; finished once, by the last answer or the time limit.
struct StatsRound
{
    // One slot per peer, in the order the peers were listed; a slot stays nullopt until that peer
    // gives a non-empty answer.
    StationMonitoring::PeerReports reports;
    int pending = 0;
    bool finished = false;
    std::function<void(const StationMonitoring::PeerReports &)> done;

    void finish()
    {
        // The time limit still fires after a round completed by its answers, so the second call
        // has to end here or `done` would run twice.
        if (finished)
            return;
        finished = true;
        done(reports);
    }
};

} // namespace

StationMonitoring::StationMonitoring(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
}

StationMonitoring::~StationMonitoring() = default;

void StationMonitoring::takeSettings(const BabyMonitorSettings &settings)
{
    _soundThreshold = StreamStatusMessage::thresholdForSensitivity(settings.soundSensitivity());
    // Replaces the whole detector, so nothing the old one had gathered carries over to the new
    // sensitivities.
    _detector = std::make_unique<MonitorEventDetector>(settings.motionSensitivity(), settings.soundSensitivity());
}

void StationMonitoring::_samplePeerReports(std::function<void(const PeerReports &)> done)
{
    const std::vector<CameraPeer *> peers = _context.peers();
    // Without peers no answer would ever count `pending` down, and the round would sit out the
    // full time limit. `done` therefore runs at once, before this method returns.
    if (peers.empty()) {
        done({});
        return;
    }
    auto round = std::make_shared<StatsRound>();
    round->done = std::move(done);
    // The slots and the count are both set before the first getStats, so an answer that arrives
    // during the loop finds its slot and cannot end the round early. With three peers `pending`
    // starts at 3, and only the third answer brings it to 0.
    round->reports.resize(qsizetype(peers.size()));
    round->pending = int(peers.size());
    QPointer<StationMonitoring> self(this);
    for (qsizetype index = 0; index < qsizetype(peers.size()); ++index) {
        // A peer that is closed answers with no reports at all: nothing could be read from it.
        peers[size_t(index)]->getStats([self, round, index](const QList<QVariantMap> &reports) {
            // An answer after the time limit must not touch reports that were already handed over,
            // and `done` may use the monitoring object, so it must still exist.
            if (!self || round->finished)
                return;
            if (!reports.isEmpty())
                round->reports[index] = reports;
            // An empty answer counts as well; its slot simply stays nullopt.
            if (--round->pending == 0)
                round->finish();
        });
    }
    // With `this` as the timer's context, the time limit is dropped when the monitoring object is
    // destroyed.
    QTimer::singleShot(kStatsWaitMs, this, [round] { round->finish(); });
}

void StationMonitoring::_takeTelemetry(
    const TelemetrySample &telemetry, const std::optional<StreamStatisticsSnapshot> &statistics)
{
    if (telemetry.statsUnavailable)
        _context.statsUnavailable();
    if (statistics)
        _statistics->setStatistics(*statistics);
}

std::optional<MotionFrameSample> StationMonitoring::_frameSample()
{
    // Each successful begin is paired with the endFrameSample below; a refused one returns before
    // it, leaving the sample in progress untouched.
    if (!_step.beginFrameSample())
        return std::nullopt;
    std::optional<MotionFrameSample> frame = _context.frame();
    _step.endFrameSample();
    return frame;
}

void StationMonitoring::sampleStatusLevels(std::function<void(double soundLevel)> build)
{
    _samplePeerReports([this, build = std::move(build)](const PeerReports &reports) {
        // The screen may have closed during the wait for the statistics; `build` is then never
        // called.
        if (!_context.open())
            return;
        std::optional<StreamStatisticsSnapshot> statistics;
        const TelemetrySample telemetry
            = _step.samplePeerTelemetry(reports, _now().millisecondsSinceEpoch(), &statistics);
        _takeTelemetry(telemetry, statistics);
        const std::optional<MotionFrameSample> frame = _frameSample();
        const std::optional<double> frameScore = _step.sampleFrameMotionScore(frame, _context.imageSettings());
        // The meter level is read here, after the wait, so it is the newest one and not that of
        // the moment the sample was requested.
        const auto [motionScore, soundLevel] = _step.combine(telemetry, frameScore, _meterSoundLevel);
        _motionScore = motionScore;
        _dangerZoneScore = _step.dangerZoneScore();
        build(soundLevel);
    });
}

void StationMonitoring::sampleAlerts(std::function<void(const QList<MonitorAlert> &alerts)> raised)
{
    if (!_context.open() || !_detector)
        return;
    _samplePeerReports([this, raised = std::move(raised)](const PeerReports &reports) {
        // The settings sheet may have made a new detector meanwhile; the current one decides.
        if (!_context.open() || !_detector)
            return;
        MonitoringInput input;
        input.peerReports = reports;
        input.frame = _frameSample();
        input.meterSoundLevel = _meterSoundLevel;
        input.imageSettings = _context.imageSettings();
        input.batteryPercent = _context.batteryPercent();
        input.quality = _context.quality();
        input.now = _now();
        const std::optional<MonitoringOutcome> outcome = _step.run(input, _detector.get());
        if (!outcome)
            return;
        _takeTelemetry(outcome->telemetry, outcome->statistics);
        // The scores are stored before `raised` runs, so a handler that reads motionScore() or
        // dangerZoneScore() sees the values belonging to these alerts.
        _motionScore = outcome->motionScore;
        _dangerZoneScore = outcome->dangerZoneScore;
        raised(outcome->alerts);
    });
}
