#include "features/streaming/session/stream_screen_state.h"

#include <QPointer>

#include "core/app_state.h"
#include "features/features_log.h"
#include "platform/future_callbacks.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/video_frame_sink.h"
#include "platform/store_error.h"
#include "services/audio/sound_meter_service.h"
#include "services/monitoring/monitor_event_detector.h"

namespace {

// A viewer whose statistics have not come back by then counts as unreadable for this sample.
constexpr int kStatsWaitMs = 2000;

QString eventTypeOf(MonitorAlertType type)
{
    switch (type) {
    case MonitorAlertType::sound:
        return QStringLiteral("sound_detected");
    case MonitorAlertType::motion:
        return QStringLiteral("motion_detected");
    case MonitorAlertType::dangerZone:
        return QStringLiteral("danger_zone_motion_detected");
    case MonitorAlertType::lowBattery:
        return QStringLiteral("battery_low");
    case MonitorAlertType::connectionWeak:
        return QStringLiteral("connection_weak");
    }
    return QString();
}

using PeerReports = QList<std::optional<QList<QVariantMap>>>;

// The answers of one round of statistics reads; finished once, by the last answer or the time limit.
struct StatsRound
{
    PeerReports reports;
    int pending = 0;
    bool finished = false;
    std::function<void(const PeerReports &)> done;

    void finish()
    {
        if (finished)
            return;
        finished = true;
        done(reports);
    }
};

} // namespace

void StreamScreenState::_connectMicrophoneMeter()
{
    // The capture's `level` element measures the microphone alone; talk-back audio is played, never measured here.
    _microphoneSubscription = connect(
        _capture.get(), &CapturePipeline::audioRmsDbfsMeasured, _soundMeter.get(), &SoundMeterService::submitRmsDbfs);
}

Timestamp StreamScreenState::_monitoringNow() const
{
    return _monitoringClock ? _monitoringClock() : Timestamp::now();
}

void StreamScreenState::_samplePeerReports(std::function<void(const PeerReports &)> done)
{
    if (_peers.isEmpty()) {
        done({});
        return;
    }
    auto round = std::make_shared<StatsRound>();
    round->done = std::move(done);
    round->reports.resize(qsizetype(_peers.size()));
    round->pending = int(_peers.size());
    QPointer<StreamScreenState> self(this);
    int index = 0;
    for (const auto &[clientId, peer] : _peers) {
        // A peer that is closed answers with no reports at all: nothing could be read from it.
        peer->getStats([self, round, index](const QList<QVariantMap> &reports) {
            if (!self || round->finished)
                return;
            if (!reports.isEmpty())
                round->reports[index] = reports;
            if (--round->pending == 0)
                round->finish();
        });
        ++index;
    }
    QTimer::singleShot(kStatsWaitMs, this, [round] { round->finish(); });
}

std::optional<MotionFrameSample> StreamScreenState::_captureMotionFrame() const
{
    // The preview's newest raw frame, reduced in place: no still-frame encode and decode on the way.
    std::optional<MotionFrameSample> sample;
    _capture->previewSink()->readLastFrame([&sample](const VideoFrameSink::I420View &frame) {
        MotionFrameSample::I420Planes planes;
        planes.width = frame.width;
        planes.height = frame.height;
        planes.y = frame.planes[0];
        planes.u = frame.planes[1];
        planes.v = frame.planes[2];
        planes.yStride = frame.strides[0];
        planes.uStride = frame.strides[1];
        planes.vStride = frame.strides[2];
        planes.matrix = frame.bt601 ? MotionFrameSample::I420Planes::Matrix::bt601
                                    : MotionFrameSample::I420Planes::Matrix::bt709;
        planes.fullRange = frame.fullRange;
        sample = MotionFrameSample::fromI420(planes);
    });
    return sample;
}

void StreamScreenState::_takeTelemetry(
    const TelemetrySample &telemetry, const std::optional<StreamStatisticsSnapshot> &statistics)
{
    if (telemetry.statsUnavailable)
        _quality = MonitoringStep::kStatsUnavailable;
    if (statistics)
        _outboundStats->setStatistics(*statistics);
}

void StreamScreenState::_sampleStatusLevels(std::function<void(double soundLevel)> build)
{
    _samplePeerReports([this, build = std::move(build)](const PeerReports &reports) {
        if (!_open)
            return;
        std::optional<StreamStatisticsSnapshot> statistics;
        const TelemetrySample telemetry
            = _monitoring.samplePeerTelemetry(reports, _monitoringNow().millisecondsSinceEpoch(), &statistics);
        _takeTelemetry(telemetry, statistics);
        std::optional<MotionFrameSample> frame;
        if (_monitoring.beginFrameSample()) {
            frame = _captureMotionFrame();
            _monitoring.endFrameSample();
        }
        const StreamVideoSettings imageSettings = _activeSettings().streamVideoSettings();
        const std::optional<double> frameScore = _monitoring.sampleFrameMotionScore(frame, imageSettings);
        const auto [motionScore, soundLevel] = _monitoring.combine(telemetry, frameScore, _meterSoundLevel);
        _motionScore = motionScore;
        _dangerZoneScore = _monitoring.dangerZoneScore();
        build(soundLevel);
    });
}

void StreamScreenState::_sampleMonitorAlerts()
{
    if (!_open || !_detector)
        return;
    _samplePeerReports([this](const PeerReports &reports) {
        // The settings sheet may have made a new detector meanwhile; the current one decides.
        if (!_open || !_detector)
            return;
        MonitoringInput input;
        input.peerReports = reports;
        if (_monitoring.beginFrameSample()) {
            input.frame = _captureMotionFrame();
            _monitoring.endFrameSample();
        }
        input.meterSoundLevel = _meterSoundLevel;
        // The stored settings hold the motion area and the danger zones as the user last applied them.
        input.imageSettings = _activeSettings().streamVideoSettings();
        input.batteryPercent = _batteryPercent;
        input.quality = _quality;
        input.now = _monitoringNow();
        const std::optional<MonitoringOutcome> outcome = _monitoring.run(input, _detector.get());
        if (!outcome)
            return;
        _takeTelemetry(outcome->telemetry, outcome->statistics);
        _motionScore = outcome->motionScore;
        _dangerZoneScore = outcome->dangerZoneScore;
        Q_EMIT changed();
        _logMonitorAlerts(outcome->alerts);
    });
}

void StreamScreenState::_logMonitorAlerts(QList<MonitorAlert> alerts)
{
    if (!_open || alerts.isEmpty())
        return;
    const MonitorAlert alert = alerts.takeFirst();
    auto next = [this, alert, alerts] {
        if (!_open)
            return;
        _addAlertHistoryEntry(alert);
        _logMonitorAlerts(alerts);
    };
    whenSettled(_logBabyEventWithData(eventTypeOf(alert.type), alert.toJson()), this, next,
        [next](std::exception_ptr) { next(); });
}

void StreamScreenState::_addAlertHistoryEntry(const MonitorAlert &alert)
{
    if (alert.type != MonitorAlertType::sound && alert.type != MonitorAlertType::motion)
        return;
    const QString streamId = _session ? _session->streamId() : _appState.sourceStreamId();
    const QString streamName
        = _session && !_session->childName().isEmpty() ? _session->childName() : QStringLiteral("Camera stream");
    const std::optional<QString> childId = _session ? std::optional(_session->childId()) : std::nullopt;
    const std::optional<QString> childName = _session ? std::optional(_session->childName()) : std::nullopt;
    try {
        _appState.addMonitorEventHistory(streamId, QStringLiteral("camera"),
            alert.type == MonitorAlertType::sound ? QStringLiteral("sound") : QStringLiteral("motion"), alert.score,
            alert.threshold, childId, childName, streamName);
    } catch (const StoreError &e) {
        // The entry stays in this run's history; only its storing failed.
        qCWarning(lcFeatures).noquote() << "Velmora could not store an alert-history entry:" << e.what();
    }
}
