/*
 * Builds the pill's lines in a fixed order: status, viewers, battery, connection. It keeps no
 * state, so the result depends on the arguments alone.
 */
#include "features/viewer/status/viewer_status_pill.h"

QList<ViewerStatusPill::Line> ViewerStatusPill::lines(const ViewerScreenOptions &options,
    const CameraStatusRecord &status, const QString &connectionStatus, const QString &connectionMethodLabel)
{
    QList<Line> lines;
    if (options.showQuality)
        lines.append({ QStringLiteral("status"), connectionStatus });
    // Asks whether the count is known, not whether it is above zero: no viewers still gives a line
    // with "0".
    if (options.showViewers && status.viewerCount)
        lines.append({ QStringLiteral("viewers"), QString::number(*status.viewerCount) });
    if (options.showBattery && status.batteryPercent)
        lines.append({ QStringLiteral("battery"), QString::number(*status.batteryPercent) + QLatin1Char('%') });
    if (options.showConnection)
        lines.append({ QStringLiteral("connection"), connectionMethodLabel });
    return lines;
}
