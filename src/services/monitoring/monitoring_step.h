#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QVariantMap>

#include "models/stream_video_settings.h"
#include "models/timestamp.h"
#include "services/monitoring/monitor_alert.h"
#include "services/monitoring/motion_frame_sample.h"
#include "services/monitoring/outbound_stats_meter.h"
#include "services/monitoring/peer_telemetry.h"
#include "services/monitoring/stream_statistics_snapshot.h"

class MonitorEventDetector;

/// Everything one monitoring step looks at. The caller gathers it (statistics and still frame are asynchronous).
struct MonitoringInput
{
    QList<std::optional<QList<QVariantMap>>> peerReports; ///< per viewer; none where reading failed
    std::optional<MotionFrameSample> frame; ///< none when no picture could be taken or decoded this time
    double meterSoundLevel = 0.0; ///< the camera microphone's last meter level, 0..1
    StreamVideoSettings imageSettings; ///< the stored image settings: motion area and danger zones
    int batteryPercent = 100;
    QString quality;
    Timestamp now;
};

/// What one step measured, and the alerts it raised.
struct MonitoringOutcome
{
    TelemetrySample telemetry;
    std::optional<double> frameScore; ///< motion-area score; none without a comparable picture
    double motionScore = 0.0;
    double dangerZoneScore = 0.0;
    double soundLevel = 0.0;
    QString quality; ///< the input's label, or "Stats unavailable" when a viewer's statistics failed
    std::optional<StreamStatisticsSnapshot> statistics; ///< new outgoing rates, when they were measured
    QList<MonitorAlert> alerts;
};

/**
 * The camera's monitoring maths: telemetry from the viewers' statistics, the picture comparison inside the motion
 * area and the danger zones, and the combined motion score. It keeps what lasts from sample to sample (the telemetry
 * and rate counters, the previous picture, the last motion and danger-zone scores) and touches no pipeline or timer,
 * so the camera screen state owns one for as long as the screen lives and drives it:
 *
 * Every 5 seconds, once the detector exists:
 *   1. read each viewer peer's statistics (WebRtcPeer::getStats; a failure gives none for that peer);
 *   2. if beginFrameSample() agrees, take a picture (at most 900 ms) and call endFrameSample(); a refused begin, a
 *      time-out or a failed decode gives no frame. MotionFrameSample::fromI420() of the preview sink's last raw frame
 *      costs about 1 ms at 1080p; the PNG still frame (capture and decode()) about 40 ms, 9 ms of it on this thread;
 *   3. run() with the stored image settings, the meter level, battery, quality label and the current time;
 *   4. take over outcome.quality as the label, publish outcome.statistics when set, and log each of
 *      outcome.alerts as a camera event (and sound and motion alerts as alert-history entries).
 *
 * Each status build shares the same counters and previous picture: it calls samplePeerTelemetry(),
 * sampleFrameMotionScore() (after its own begin/end around the capture) and combine(), and reads dangerZoneScore().
 *
 * After a camera switch call forgetPreviousFrame(), so that the first picture of the new camera scores 0.
 *
 * Single-threaded: the UI thread calls everything.
 */
class MonitoringStep
{
public:
    /// Without a frame comparison the motion score fades by this factor per sample.
    static constexpr double kMotionDecay = 0.82;
    static inline const QString kStatsUnavailable = QStringLiteral("Stats unavailable");

    /// Telemetry over all viewers; also measures the outgoing rates (returned when new ones were measured).
    TelemetrySample samplePeerTelemetry(const QList<std::optional<QList<QVariantMap>>> &peerReports, qint64 nowMs,
        std::optional<StreamStatisticsSnapshot> *statistics = nullptr);

    /// Marks a frame capture as running; false when one already runs (that caller then has no frame this time).
    bool beginFrameSample();
    void endFrameSample() { _frameMotionBusy = false; }

    /**
     * Compares `frame` with the previous picture, which it then replaces. Returns the motion-area score, 0 for the
     * first picture or one of another size, and none without a frame. Sets the danger-zone score; when the picture
     * gives none (no frame, no zones, zones off), that score is 0, so an old score cannot keep raising alerts.
     */
    std::optional<double> sampleFrameMotionScore(
        const std::optional<MotionFrameSample> &frame, const StreamVideoSettings &imageSettings);

    /// The new motion score (the larger of telemetry and frame score, or the decayed old score without a frame).
    /// Returns it and the sound level: the larger of the telemetry level and the meter level.
    std::pair<double, double> combine(const TelemetrySample &telemetry, std::optional<double> frameScore, double meterSoundLevel);

    /// The whole 5-second step; none (and nothing changes) without a detector.
    std::optional<MonitoringOutcome> run(const MonitoringInput &input, MonitorEventDetector *detector);

    void forgetPreviousFrame() { _previousMotionFrame.reset(); }

    double motionScore() const { return _motionScore; }
    double dangerZoneScore() const { return _dangerZoneScore; }
    const PeerTelemetry &telemetry() const { return _telemetry; }

private:
    PeerTelemetry _telemetry;
    OutboundStatsMeter _outboundStats;
    std::optional<MotionFrameSample> _previousMotionFrame;
    bool _frameMotionBusy = false;
    double _motionScore = 0.0;
    double _dangerZoneScore = 0.0;
};
