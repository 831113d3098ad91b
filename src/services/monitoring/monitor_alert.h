#pragma once

#include "models/json_support.h"
#include "models/timestamp.h"
#include "services/monitoring/monitor_alert_type.h"

/// One alert of the detector: what fired, the value that crossed the threshold, and when.
struct MonitorAlert
{
    MonitorAlertType type = MonitorAlertType::sound;
    double score = 0.0;
    double threshold = 0.0;
    Timestamp createdAt;

    /// {"score", "threshold", "createdAt"}; the type is left out because the camera names it by its event type.
    Json toJson() const;

    bool operator==(const MonitorAlert &other) const = default;
};
