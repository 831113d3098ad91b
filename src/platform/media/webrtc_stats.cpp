/*
 * Turns the GstStructure with which webrtcbin answers a stats request into Qt maps. reportsFrom
 * walks the reply's fields and hands each nested structure to reportFrom, which converts it field
 * by field through plainValue, with camelCase spelling the keys. The maps hold copies of the texts
 * and numbers, so they may outlive the reply. findReport then picks one map out of the list for
 * the caller to edit in place.
 */
#include "platform/media/webrtc_stats.h"

#include <gst/webrtc/webrtc.h>

namespace {

QString typeName(int type)
{
    switch (type) {
    case GST_WEBRTC_STATS_CODEC: return QStringLiteral("codec");
    case GST_WEBRTC_STATS_INBOUND_RTP: return QStringLiteral("inbound-rtp");
    case GST_WEBRTC_STATS_OUTBOUND_RTP: return QStringLiteral("outbound-rtp");
    case GST_WEBRTC_STATS_REMOTE_INBOUND_RTP: return QStringLiteral("remote-inbound-rtp");
    case GST_WEBRTC_STATS_REMOTE_OUTBOUND_RTP: return QStringLiteral("remote-outbound-rtp");
    case GST_WEBRTC_STATS_CSRC: return QStringLiteral("csrc");
    case GST_WEBRTC_STATS_PEER_CONNECTION: return QStringLiteral("peer-connection");
    case GST_WEBRTC_STATS_DATA_CHANNEL: return QStringLiteral("data-channel");
    case GST_WEBRTC_STATS_STREAM: return QStringLiteral("stream");
    case GST_WEBRTC_STATS_TRANSPORT: return QStringLiteral("transport");
    case GST_WEBRTC_STATS_CANDIDATE_PAIR: return QStringLiteral("candidate-pair");
    case GST_WEBRTC_STATS_LOCAL_CANDIDATE: return QStringLiteral("local-candidate");
    case GST_WEBRTC_STATS_REMOTE_CANDIDATE: return QStringLiteral("remote-candidate");
    case GST_WEBRTC_STATS_CERTIFICATE: return QStringLiteral("certificate");
    default: return QStringLiteral("unknown");
    }
}

QVariant plainValue(const GValue *value)
{
    switch (G_VALUE_TYPE(value)) {
    case G_TYPE_INT: return g_value_get_int(value);
    case G_TYPE_UINT: return qulonglong(g_value_get_uint(value));
    case G_TYPE_INT64: return qlonglong(g_value_get_int64(value));
    case G_TYPE_UINT64: return qulonglong(g_value_get_uint64(value));
    case G_TYPE_DOUBLE: return g_value_get_double(value);
    case G_TYPE_FLOAT: return double(g_value_get_float(value));
    case G_TYPE_BOOLEAN: return bool(g_value_get_boolean(value));
    case G_TYPE_STRING: return QString::fromUtf8(g_value_get_string(value));
    default: break;
    }
    // Enum types get their ids at run time, so they cannot be cases of the switch above. The nick
    // is copied into the QVariant before the class is released, because the entry belongs to the
    // class. A number outside the enum gives an invalid QVariant.
    if (G_VALUE_HOLDS_ENUM(value)) {
        GEnumClass *klass = static_cast<GEnumClass *>(g_type_class_ref(G_VALUE_TYPE(value)));
        GEnumValue *entry = g_enum_get_value(klass, g_value_get_enum(value));
        QVariant nick = entry ? QVariant(QString::fromUtf8(entry->value_nick)) : QVariant();
        g_type_class_unref(klass);
        return nick;
    }
    return {};
}

QVariantMap reportFrom(const GstStructure *stats)
{
    QVariantMap report;
    const int fields = gst_structure_n_fields(stats);
    for (int i = 0; i < fields; ++i) {
        const char *name = gst_structure_nth_field_name(stats, i);
        const GValue *value = gst_structure_get_value(stats, name);
        // Taken before plainValue sees it, so the name comes from typeName's table and an unlisted
        // type reads "unknown".
        if (g_str_equal(name, "type") && G_VALUE_HOLDS_ENUM(value)) {
            report.insert(QStringLiteral("type"), typeName(g_value_get_enum(value)));
            continue;
        }
        const QVariant plain = plainValue(value);
        // A value of a type plainValue does not convert is left out of the map instead of being
        // stored as an invalid entry.
        if (plain.isValid())
            report.insert(WebRtcStats::camelCase(name), plain);
    }
    return report;
}

} // namespace

QString WebRtcStats::camelCase(const char *kebab)
{
    QString out;
    bool upper = false;
    for (const char *c = kebab; *c; ++c) {
        // A separator is dropped and only marks the next letter: "round-trip-time" becomes
        // "roundTripTime". Two in a row count as one, and one at the end vanishes.
        if (*c == '-' || *c == '_') {
            upper = true;
            continue;
        }
        out += upper ? QChar::fromLatin1(*c).toUpper() : QChar::fromLatin1(*c);
        upper = false;
    }
    return out;
}

QList<QVariantMap> WebRtcStats::reportsFrom(const GstStructure *reply)
{
    QList<QVariantMap> reports;
    if (!reply)
        return reports;
    const int fields = gst_structure_n_fields(reply);
    for (int i = 0; i < fields; ++i) {
        const GValue *value = gst_structure_get_value(reply, gst_structure_nth_field_name(reply, i));
        if (G_VALUE_TYPE(value) == GST_TYPE_STRUCTURE)
            reports.append(reportFrom(gst_value_get_structure(value)));
    }
    return reports;
}

// The result points into `reports`, so it is valid only while that list is neither changed nor
// destroyed; nullptr means no match.
QVariantMap *WebRtcStats::findReport(QList<QVariantMap> &reports, const QString &type, const QString &kind)
{
    for (QVariantMap &report : reports) {
        // A report without a "kind" reads as "" here, so an empty `kind` finds it.
        if (report.value(QStringLiteral("type")).toString() == type
            && report.value(QStringLiteral("kind")).toString() == kind)
            return &report;
    }
    return nullptr;
}
