#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "features/streaming/status/stream_statistics_model.h"
#include "models/baby_monitor_settings.h"
#include "services/monitoring/monitoring_step.h"

class CameraPeer;
class MonitorEventDetector;

/**
 * The camera's sound and motion monitoring: the microphone's level, the picture's motion and danger-zone scores,
 * the detector that turns them into alerts, and the outgoing rates measured from the viewers' statistics. A status
 * and a monitoring step each take one sample of the viewers' statistics and of the picture; a viewer whose
 * statistics do not come back in time counts as unreadable for that sample.
 *
 * Lives on the UI thread, owned by the camera screen, which says where the peers, the picture and the settings are
 * and logs the alerts. An answer that comes after the screen has closed is dropped.
 */
class StationMonitoring : public QObject
{
    Q_OBJECT
public:
    using PeerReports = QList<std::optional<QList<QVariantMap>>>;
    struct Context
    {
        std::function<bool()> open; ///< the screen is still open
        std::function<std::vector<CameraPeer *>()> peers; ///< every viewer peer, in join order
        std::function<std::optional<MotionFrameSample>()> frame; ///< the preview's newest picture, reduced
        /// As stored: the motion area and the danger zones as the user last applied them.
        std::function<StreamVideoSettings()> imageSettings;
        std::function<int()> batteryPercent;
        std::function<QString()> quality;
        std::function<void()> statsUnavailable; ///< the viewers' statistics could not be read
    };

    explicit StationMonitoring(Context context, QObject *parent = nullptr);
    ~StationMonitoring() override;

    /// The clock of the alert detector and of the rate measurement; tests run it faster.
    void setClock(std::function<Timestamp()> clock) { _clock = std::move(clock); }
    /// The detector and the sound threshold follow the monitor settings' sensitivities.
    void takeSettings(const BabyMonitorSettings &settings);
    void setMeterSoundLevel(double level) { _meterSoundLevel = level; }
    /// After a camera switch: the next picture has nothing to be compared with, so it scores 0.
    void forgetPreviousFrame() { _step.forgetPreviousFrame(); }

    /// The levels a status shares with the monitoring step; then `build` with the sound level.
    void sampleStatusLevels(std::function<void(double soundLevel)> build);
    /// One monitoring step; `raised` follows with its alerts once the scores have changed. Nothing before the
    /// detector exists.
    void sampleAlerts(std::function<void(const QList<MonitorAlert> &alerts)> raised);

    double meterSoundLevel() const { return _meterSoundLevel; }
    double motionScore() const { return _motionScore; }
    double dangerZoneScore() const { return _dangerZoneScore; }
    double soundThreshold() const { return _soundThreshold; }
    /// The camera's outgoing rates, renewed after each measurement of the viewers' byte counters.
    StreamStatisticsModel *statistics() const { return _statistics; }

private:
    void _samplePeerReports(std::function<void(const PeerReports &reports)> done);
    void _takeTelemetry(const TelemetrySample &telemetry, const std::optional<StreamStatisticsSnapshot> &statistics);
    /// The picture, unless another sample is reading it already.
    std::optional<MotionFrameSample> _frameSample();
    Timestamp _now() const { return _clock ? _clock() : Timestamp::now(); }

    Context _context;
    MonitoringStep _step; ///< the telemetry and rate counters and the previous picture
    std::unique_ptr<MonitorEventDetector> _detector;
    StreamStatisticsModel *_statistics = new StreamStatisticsModel(this);
    std::function<Timestamp()> _clock;
    double _meterSoundLevel = 0;
    double _motionScore = 0;
    double _dangerZoneScore = 0;
    double _soundThreshold = 0.35;
};
