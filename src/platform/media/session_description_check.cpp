/*
 * Checks session descriptions before they are used and answers small questions about them. Each
 * public function parses its text afresh into an owned message, so nothing is shared between
 * calls. The offer and answer checks first run the same structural test on each media line that is
 * not rejected, then add their own rules; the answer is compared with the offer line by line, by
 * index. A check returns the first problem as text, or an empty string when it finds none.
 */
#include "platform/media/session_description_check.h"

#include <QRegularExpression>

#include <memory>

#include <gst/sdp/sdp.h>

namespace {

struct SdpDeleter
{
    void operator()(GstSDPMessage *message) const { gst_sdp_message_free(message); }
};
using SdpPtr = std::unique_ptr<GstSDPMessage, SdpDeleter>;

// Returns null and writes `*problem` on failure; on success `*problem` is left alone. The cheap
// tests come first, so that oversized or plainly foreign text never reaches the parser.
SdpPtr parse(const QString &text, QString *problem)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) {
        *problem = QStringLiteral("empty session description");
        return {};
    }
    // The limit counts UTF-8 bytes, not characters.
    if (bytes.size() > SessionDescriptionCheck::kMaxSdpBytes) {
        *problem = QStringLiteral("session description too large");
        return {};
    }
    if (!bytes.startsWith("v=0")) {
        *problem = QStringLiteral("session description does not start with v=0");
        return {};
    }
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new(&message);
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(bytes.constData()), guint(bytes.size()),
                                     message) != GST_SDP_OK) {
        // No SdpPtr owns the message yet, so it has to be freed by hand on this path.
        gst_sdp_message_free(message);
        *problem = QStringLiteral("session description does not parse");
        return {};
    }
    return SdpPtr(message);
}

// Looks on the media line first and then at session level, so a value given once for the whole
// session, such as a fingerprint or ICE credentials, counts for each line that has none of its
// own. Absent in both places gives an empty string.
QString attribute(const GstSDPMessage *message, const GstSDPMedia *media, const char *key)
{
    if (const gchar *value = gst_sdp_media_get_attribute_val(media, key))
        return QString::fromUtf8(value);
    if (const gchar *value = gst_sdp_message_get_attribute_val(message, key))
        return QString::fromUtf8(value);
    return {};
}

bool validFingerprint(const QString &value)
{
    // Exactly 32 hex pairs separated by colons: 31 with a colon and a last one without.
    static const QRegularExpression sha256(QStringLiteral("^sha-256 ([0-9A-Fa-f]{2}:){31}[0-9A-Fa-f]{2}$"));
    // The remaining hashes share one range, 20 to 64 pairs, which runs from the length of SHA-1 to
    // that of SHA-512. The pair count is not matched to the named hash.
    static const QRegularExpression other(QStringLiteral("^sha-(1|224|384|512) ([0-9A-Fa-f]{2}:){19,63}[0-9A-Fa-f]{2}$"));
    const QString trimmed = value.trimmed();
    return sha256.match(trimmed).hasMatch() || other.match(trimmed).hasMatch();
}

// Tests what a line needs for a secure transport, in a fixed order, and reports the first thing
// missing. `index` counts from 0 and appears in the text as it is.
QString problemWithMedia(const GstSDPMessage *message, const GstSDPMedia *media, guint index)
{
    const QString line = QStringLiteral("media line %1: ").arg(index);
    const QString kind = QString::fromUtf8(gst_sdp_media_get_media(media));
    if (kind != QLatin1String("audio") && kind != QLatin1String("video"))
        return line + QStringLiteral("unknown media kind");
    // A substring match, so that `UDP/TLS/RTP/SAVPF` and plain `RTP/SAVPF` both pass.
    if (!QString::fromUtf8(gst_sdp_media_get_proto(media)).contains(QLatin1String("SAVPF")))
        return line + QStringLiteral("not a secure RTP profile");
    if (gst_sdp_media_formats_len(media) == 0)
        return line + QStringLiteral("no formats");
    if (attribute(message, media, "mid").isEmpty())
        return line + QStringLiteral("no mid");
    // 4 and 22 characters are the minimum lengths ICE sets for the user fragment and the password.
    if (attribute(message, media, "ice-ufrag").size() < 4 || attribute(message, media, "ice-pwd").size() < 22)
        return line + QStringLiteral("missing or short ICE credentials");
    if (!validFingerprint(attribute(message, media, "fingerprint")))
        return line + QStringLiteral("missing or malformed DTLS fingerprint");
    const QString setup = attribute(message, media, "setup");
    // `actpass` is accepted here because offers use it; problemWithAnswer() refuses it for
    // answers.
    if (setup != QLatin1String("actpass") && setup != QLatin1String("active") && setup != QLatin1String("passive"))
        return line + QStringLiteral("missing DTLS role");
    return {};
}

QStringList bundledMids(const GstSDPMessage *message)
{
    for (guint i = 0; i < gst_sdp_message_attributes_len(message); ++i) {
        const GstSDPAttribute *attr = gst_sdp_message_get_attribute(message, i);
        // `BUNDLE 0 1` splits into three parts and mid(1) drops the keyword, leaving `0` and `1`.
        // The first bundle group found is the one used.
        if (qstrcmp(attr->key, "group") == 0 && attr->value && g_str_has_prefix(attr->value, "BUNDLE "))
            return QString::fromUtf8(attr->value).split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
    }
    return {};
}

// Port 0 means "rejected" unless the line rides on the transport of another line of its bundle.
bool rejected(const GstSDPMessage *message, const GstSDPMedia *media)
{
    if (gst_sdp_media_get_port(media) != 0)
        return false;
    // Port 0 is forgiven when the line is marked `bundle-only` and its own mid is in the bundle
    // group. Without a mid it cannot be tied to the group and counts as rejected.
    const gchar *mid = gst_sdp_media_get_attribute_val(media, "mid");
    return !(gst_sdp_media_get_attribute_val(media, "bundle-only") && mid
             && bundledMids(message).contains(QString::fromUtf8(mid)));
}

// Checks each line that is in use. A description whose lines are all rejected passes, so callers
// that need a working line have to test for that themselves.
QString problemWithStructure(const GstSDPMessage *message)
{
    const guint count = gst_sdp_message_medias_len(message);
    if (count == 0)
        return QStringLiteral("no media lines");
    for (guint i = 0; i < count; ++i) {
        const GstSDPMedia *media = gst_sdp_message_get_media(message, i);
        if (rejected(message, media))
            continue; // a rejected line carries no transport; the caller decides whether that is allowed
        const QString problem = problemWithMedia(message, media, i);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

// The line's direction, else the session's, else sendrecv.
QString mediaDirection(const GstSDPMessage *message, const GstSDPMedia *media)
{
    static const char *const kDirections[] = {"sendrecv", "sendonly", "recvonly", "inactive"};
    for (const char *direction : kDirections) {
        // A direction is a flag without a value, so its presence is what counts. The line is
        // searched completely before the session, which lets a line's `recvonly` override a
        // session-wide `sendonly`.
        if (gst_sdp_media_get_attribute_val(media, direction))
            return QString::fromLatin1(direction);
    }
    for (const char *direction : kDirections) {
        if (gst_sdp_message_get_attribute_val(message, direction))
            return QString::fromLatin1(direction);
    }
    return QStringLiteral("sendrecv");
}

QStringList formats(const GstSDPMedia *media)
{
    QStringList list;
    for (guint i = 0; i < gst_sdp_media_formats_len(media); ++i)
        list << QString::fromUtf8(gst_sdp_media_get_format(media, i));
    return list;
}

} // namespace

QString SessionDescriptionCheck::problemWithOffer(const QString &sdp)
{
    QString problem;
    SdpPtr offer = parse(sdp, &problem);
    if (!offer)
        return problem;
    problem = problemWithStructure(offer.get());
    if (!problem.isEmpty())
        return problem;
    // Runs after the structural test, which skips rejected lines. A fault in a later line is
    // therefore reported ahead of an earlier line that is offered as rejected.
    for (guint i = 0; i < gst_sdp_message_medias_len(offer.get()); ++i) {
        if (rejected(offer.get(), gst_sdp_message_get_media(offer.get(), i)))
            return QStringLiteral("media line %1: offered as rejected").arg(i);
    }
    return {};
}

QString SessionDescriptionCheck::problemWithAnswer(const QString &offerSdp, const QString &answerSdp)
{
    QString problem;
    // The parser's own reason is replaced on failure, since the fault lies with the local offer
    // and not with the answer. The offer is parsed but not put through the structural test.
    SdpPtr offer = parse(offerSdp, &problem);
    if (!offer)
        return QStringLiteral("no usable local offer");
    SdpPtr answer = parse(answerSdp, &problem);
    if (!answer)
        return problem;
    problem = problemWithStructure(answer.get());
    if (!problem.isEmpty())
        return problem;
    const guint count = gst_sdp_message_medias_len(offer.get());
    // Lines are paired by index below, so the counts must agree before the loop reads the answer.
    if (gst_sdp_message_medias_len(answer.get()) != count)
        return QStringLiteral("answer has %1 media lines for %2 offered")
            .arg(gst_sdp_message_medias_len(answer.get()))
            .arg(count);
    for (guint i = 0; i < count; ++i) {
        const GstSDPMedia *offered = gst_sdp_message_get_media(offer.get(), i);
        const GstSDPMedia *answered = gst_sdp_message_get_media(answer.get(), i);
        const QString line = QStringLiteral("media line %1: ").arg(i);
        if (qstrcmp(gst_sdp_media_get_media(offered), gst_sdp_media_get_media(answered)) != 0)
            return line + QStringLiteral("kind differs from the offer");
        // Comes before the mid, format and role tests, because the structural test has not looked
        // at a rejected line and it may lack those attributes.
        if (rejected(answer.get(), answered))
            return line + QStringLiteral("rejected by the peer");
        if (attribute(answer.get(), answered, "mid") != attribute(offer.get(), offered, "mid"))
            return line + QStringLiteral("mid differs from the offer");
        const QStringList allowed = formats(offered);
        // An answer may narrow the list but not extend it: with `96 98` offered, `96` passes and
        // `97` is refused.
        for (const QString &format : formats(answered)) {
            if (!allowed.contains(format))
                return line + QStringLiteral("payload type %1 was not offered").arg(format);
        }
        // `actpass` passed the structural test, but the answering side has to settle who starts
        // the DTLS handshake.
        if (attribute(answer.get(), answered, "setup") == QLatin1String("actpass"))
            return line + QStringLiteral("an answer may not leave the DTLS role open");
    }
    return {};
}

// Gives one entry per media line, in order, so the position in the list is the media line index.
// Text that does not parse gives an empty list.
QStringList SessionDescriptionCheck::mediaIds(const QString &sdp)
{
    QString problem;
    SdpPtr message = parse(sdp, &problem);
    QStringList mids;
    if (!message)
        return mids;
    for (guint i = 0; i < gst_sdp_message_medias_len(message.get()); ++i) {
        const gchar *mid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(message.get(), i), "mid");
        // A line without a mid still adds an empty entry; leaving it out would shift the index of
        // the lines after it.
        mids << QString::fromUtf8(mid ? mid : "");
    }
    return mids;
}

// Finds the number under which a codec is mapped in the first media line of this kind. The
// encoding name is compared without regard to case.
std::optional<int> SessionDescriptionCheck::payloadType(const QString &sdp, const QString &mediaKind,
                                                        const QString &encodingName)
{
    QString problem;
    SdpPtr message = parse(sdp, &problem);
    if (!message)
        return std::nullopt;
    for (guint i = 0; i < gst_sdp_message_medias_len(message.get()); ++i) {
        const GstSDPMedia *media = gst_sdp_message_get_media(message.get(), i);
        if (QString::fromUtf8(gst_sdp_media_get_media(media)) != mediaKind)
            continue;
        for (guint a = 0; a < gst_sdp_media_attributes_len(media); ++a) {
            const GstSDPAttribute *attr = gst_sdp_media_get_attribute(media, a);
            if (qstrcmp(attr->key, "rtpmap") != 0 || !attr->value)
                continue;
            const QStringList parts = QString::fromUtf8(attr->value).split(QLatin1Char(' '));
            // For `111 opus/48000/2` the parts are `111` and `opus/48000/2`, and the section
            // before the first slash is `opus`. Clock rate and channel count play no part in the
            // match.
            if (parts.size() == 2 && parts.at(1).section(QLatin1Char('/'), 0, 0).compare(encodingName, Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const int pt = parts.at(0).toInt(&ok);
                // The RTP payload type field has seven bits, so anything outside 0 to 127 is
                // passed over and the search continues.
                if (ok && pt >= 0 && pt <= 127)
                    return pt;
            }
        }
        // The first line of the kind settles it; a second line of the same kind is not searched.
        return std::nullopt;
    }
    return std::nullopt;
}

// Tells whether the side that wrote this description sends media of this kind, judged by its first
// line of the kind. Text that does not parse, or has no such line, gives false.
bool SessionDescriptionCheck::sendsMedia(const QString &sdp, const QString &mediaKind)
{
    QString problem;
    SdpPtr message = parse(sdp, &problem);
    if (!message)
        return false;
    for (guint i = 0; i < gst_sdp_message_medias_len(message.get()); ++i) {
        const GstSDPMedia *media = gst_sdp_message_get_media(message.get(), i);
        if (QString::fromUtf8(gst_sdp_media_get_media(media)) != mediaKind)
            continue;
        // A rejected line may still carry a direction, or default to `sendrecv`, so it has to be
        // ruled out before the direction is read.
        if (rejected(message.get(), media))
            return false;
        const QString direction = mediaDirection(message.get(), media);
        return direction == QLatin1String("sendrecv") || direction == QLatin1String("sendonly");
    }
    return false;
}
