/*
 * Turns viewer statistics and camera pictures into motion, danger-zone and sound scores, and hands
 * them to the detector. The full step samples telemetry, compares the picture with the previous
 * one, combines both and then asks for alerts. The last motion score and picture carry over
 * between calls, so each call affects the next result.
 */
#include "services/monitoring/monitoring_step.h"

#include <algorithm>

#include "services/monitoring/monitor_event_detector.h"
#include "services/monitoring/motion_difference.h"

TelemetrySample MonitoringStep::samplePeerTelemetry(const QList<std::optional<QList<QVariantMap>>> &peerReports,
    qint64 nowMs, std::optional<StreamStatisticsSnapshot> *statistics)
{
    const TelemetrySample sample = _telemetry.sample(peerReports);
    const auto snapshot = _outboundStats.update(sample.audioBytesSent, sample.videoBytesSent, nowMs);
    // An empty snapshot is assigned too, which clears whatever the caller held there.
    if (statistics)
        *statistics = snapshot;
    return sample;
}

bool MonitoringStep::beginFrameSample()
{
    // A refused caller must not call endFrameSample(): that would clear the flag of the capture
    // still running.
    if (_frameMotionBusy)
        return false;
    _frameMotionBusy = true;
    return true;
}

std::optional<double> MonitoringStep::sampleFrameMotionScore(
    const std::optional<MotionFrameSample> &frame, const StreamVideoSettings &imageSettings)
{
    _dangerZoneScore = 0.0;
    if (!frame)
        return std::nullopt;
    // The new picture is stored before the size checks, so after a size change only one picture
    // scores 0. A missing frame returned earlier and leaves the old reference in place.
    const std::optional<MotionFrameSample> previous = std::exchange(_previousMotionFrame, frame);
    if (!previous || previous->width != frame->width || previous->height != frame->height
        || previous->grey.size() != frame->grey.size()
        || frame->grey.size() != qsizetype(frame->width) * frame->height) {
        return 0.0;
    }
    const StreamVideoZone area(imageSettings.motionRegionLeft(), imageSettings.motionRegionTop(),
        imageSettings.motionRegionWidth(), imageSettings.motionRegionHeight());
    const double score
        = MotionDifference::motionDifferenceScore(frame->grey, previous->grey, frame->width, frame->height, {area});
    if (imageSettings.dangerZoneEnabled() && !imageSettings.dangerZones().isEmpty()) {
        _dangerZoneScore = MotionDifference::motionDifferenceScore(
            frame->grey, previous->grey, frame->width, frame->height, imageSettings.dangerZones());
    }
    return score;
}

std::pair<double, double> MonitoringStep::combine(
    const TelemetrySample &telemetry, std::optional<double> frameScore, double meterSoundLevel)
{
    // Without a frame, an old score of 0.5 fades to 0.41; telemetry motion of 0.45 would then win.
    // A frame score of 0 counts as a value and stops the fading.
    const double candidate = frameScore.value_or(_motionScore * kMotionDecay);
    _motionScore = std::max(telemetry.motion, candidate);
    const double sound = telemetry.soundLevel > meterSoundLevel ? telemetry.soundLevel : meterSoundLevel;
    return {_motionScore, sound};
}

std::optional<MonitoringOutcome> MonitoringStep::run(const MonitoringInput &input, MonitorEventDetector *detector)
{
    if (!detector)
        return std::nullopt;
    MonitoringOutcome outcome;
    outcome.telemetry = samplePeerTelemetry(input.peerReports, input.now.millisecondsSinceEpoch(), &outcome.statistics);
    outcome.frameScore = sampleFrameMotionScore(input.frame, input.imageSettings);
    std::tie(outcome.motionScore, outcome.soundLevel)
        = combine(outcome.telemetry, outcome.frameScore, input.meterSoundLevel);
    outcome.dangerZoneScore = _dangerZoneScore;
    // The replacement label does not contain "weak", so failed statistics raise no weak-connection
    // alert, whatever the input label said.
    outcome.quality = outcome.telemetry.statsUnavailable ? kStatsUnavailable : input.quality;
    outcome.alerts = detector->process(input.batteryPercent, outcome.quality, input.imageSettings.dangerZoneEnabled(),
        input.now, outcome.dangerZoneScore, outcome.motionScore, outcome.soundLevel);
    return outcome;
}
