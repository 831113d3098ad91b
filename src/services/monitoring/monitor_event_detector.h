#pragma once

#include <map>

#include <QList>
#include <QString>

#include "models/timestamp.h"
#include "services/monitoring/monitor_alert.h"

/**
 * Turns the camera's periodic samples into alerts. Each alert type stays quiet for 25 seconds after it fired; a
 * suppressed alert does not restart that quiet time. The sensitivities are fixed for the detector's life: the camera
 * makes a new detector to change them, which also forgets when each type last fired.
 *
 * The time of every sample is given by the caller, so the quiet time follows the caller's clock (and tests can
 * step it freely).
 */
class MonitorEventDetector
{
public:
    static constexpr qint64 kCooldownMs = 25'000;
    static constexpr int kLowBatteryPercent = 20;

    /// Note the order: motion first, then sound.
    MonitorEventDetector(double motionSensitivity, double soundSensitivity);

    double soundSensitivity() const { return _soundSensitivity; }
    double motionSensitivity() const { return _motionSensitivity; }
    double soundThreshold() const { return _thresholdFor(_soundSensitivity); }
    double motionThreshold() const { return _thresholdFor(_motionSensitivity); }

    /// The alerts due for one sample, at most one per type, in the order sound, motion, danger zone, low battery,
    /// weak connection. A score or level that is not a number never fires.
    QList<MonitorAlert> process(int batteryPercent, const QString &quality, bool dangerZoneEnabled,
        const Timestamp &now, double dangerZoneScore, double motionScore, double soundLevel);

private:
    static double _thresholdFor(double sensitivity);
    void _addIfReady(
        QList<MonitorAlert> &alerts, MonitorAlertType type, const Timestamp &now, double score, double threshold);

    double _soundSensitivity;
    double _motionSensitivity;
    std::map<MonitorAlertType, Timestamp> _lastAlertAt;
};
