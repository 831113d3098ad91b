#pragma once

#include <QList>
#include <QVariantMap>

#include <gst/gst.h>

/**
 * webrtcbin's get-stats reply as W3C-style report maps: one map per report with "id", "type" ("outbound-rtp",
 * "inbound-rtp", "transport", ...), "timestamp" and the fields in camelCase ("bytesSent", "packetsReceived",
 * "kind"). webrtcbin lacks frame counts and audio levels; the peers add those.
 */
namespace WebRtcStats {

QList<QVariantMap> reportsFrom(const GstStructure *reply);

/// "bytes-sent" -> "bytesSent".
QString camelCase(const char *kebab);

/// The first report of this type and kind, or an empty map.
QVariantMap *findReport(QList<QVariantMap> &reports, const QString &type, const QString &kind);

} // namespace WebRtcStats
