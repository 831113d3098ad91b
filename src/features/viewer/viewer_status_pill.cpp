/*
 * Maps a connection method to the key of its label text and builds the pill's lines from the
 * options and the camera's status. The two work apart: lines() takes the finished connection
 * label, so the caller has to look up the text first.
 */
#include "features/viewer/viewer_status_pill.h"

QString ViewerStatusPill::connectionMethodLabelKey(const QString &method)
{
    if (method == QLatin1String("local"))
        return QStringLiteral("connectionLocalNetwork");
    if (method == QLatin1String("direct"))
        return QStringLiteral("connectionDirect");
    if (method == QLatin1String("custom"))
        return QStringLiteral("customStreamingServer");
    // Any other method, an empty one included, is labelled as cloud.
    return QStringLiteral("connectionCloud");
}

QList<ViewerStatusPill::Line> ViewerStatusPill::lines(const ViewerScreenOptions &options,
    const CameraStatusRecord &status, const QString &connectionStatus, const QString &connectionMethodLabel)
{
    QList<Line> lines;
    if (options.showQuality)
        lines.append({ QStringLiteral("status"), connectionStatus });
    if (options.showViewers && status.viewerCount)
        lines.append({ QStringLiteral("viewers"), QString::number(*status.viewerCount) });
    // An unknown battery level leaves the line out, while a known 0 shows as "0%".
    if (options.showBattery && status.batteryPercent)
        lines.append({ QStringLiteral("battery"), QString::number(*status.batteryPercent) + QLatin1Char('%') });
    if (options.showConnection)
        lines.append({ QStringLiteral("connection"), connectionMethodLabel });
    return lines;
}
