#pragma once

#include <QList>
#include <QString>

#include "features/viewer/session/viewer_screen_options.h"
#include "features/viewer/status/camera_status_record.h"

/// The viewer's status pill: which lines it shows and their values. The view joins each value to its label's text.
namespace ViewerStatusPill {

struct Line
{
    QString labelKey; ///< "status", "viewers", "battery" or "connection"
    QString value;

    bool operator==(const Line &other) const = default;
};

/// The lines, each only when its switch is on and its value is known; none at all draws no pill.
QList<Line> lines(const ViewerScreenOptions &options, const CameraStatusRecord &status,
    const QString &connectionStatus, const QString &connectionMethodLabel);

} // namespace ViewerStatusPill
