#include "services/monitoring/monitor_event_detector.h"

#include <algorithm>

MonitorEventDetector::MonitorEventDetector(double motionSensitivity, double soundSensitivity)
    : _soundSensitivity(soundSensitivity)
    , _motionSensitivity(motionSensitivity)
{
}

double MonitorEventDetector::_thresholdFor(double sensitivity)
{
    // A higher sensitivity gives a lower threshold; the clamp keeps every threshold inside 0.05..0.95 so that
    // neither silence nor a maximal level can fire on every sample.
    return 1.0 - std::clamp(sensitivity, 0.05, 0.95);
}

QList<MonitorAlert> MonitorEventDetector::process(int batteryPercent, const QString &quality, bool dangerZoneEnabled,
    const Timestamp &now, double dangerZoneScore, double motionScore, double soundLevel)
{
    const double soundThreshold = _thresholdFor(_soundSensitivity);
    const double motionThreshold = _thresholdFor(_motionSensitivity);
    QList<MonitorAlert> alerts;
    // Every comparison is written so that NaN compares false and never fires.
    if (soundLevel >= soundThreshold)
        _addIfReady(alerts, MonitorAlertType::sound, now, soundLevel, soundThreshold);
    if (motionScore >= motionThreshold)
        _addIfReady(alerts, MonitorAlertType::motion, now, motionScore, motionThreshold);
    // The danger zone has no threshold of its own: it shares the motion threshold, but not its quiet time.
    if (dangerZoneEnabled && dangerZoneScore >= motionThreshold)
        _addIfReady(alerts, MonitorAlertType::dangerZone, now, dangerZoneScore, motionThreshold);
    if (batteryPercent <= kLowBatteryPercent)
        _addIfReady(alerts, MonitorAlertType::lowBattery, now, double(batteryPercent), double(kLowBatteryPercent));
    if (quality.toLower().contains(QLatin1String("weak")))
        _addIfReady(alerts, MonitorAlertType::connectionWeak, now, 1.0, 1.0);
    return alerts;
}

void MonitorEventDetector::_addIfReady(
    QList<MonitorAlert> &alerts, MonitorAlertType type, const Timestamp &now, double score, double threshold)
{
    const auto last = _lastAlertAt.find(type);
    if (last != _lastAlertAt.end()
        && now.microsecondsSinceEpoch() - last->second.microsecondsSinceEpoch() < kCooldownMs * 1000)
        return;
    _lastAlertAt[type] = now;
    alerts.append(MonitorAlert { type, score, threshold, now });
}
