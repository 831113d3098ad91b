#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/**
 * Checks of session descriptions that come from a peer, made before webrtcbin sees them: webrtcbin 1.22 aborts or
 * loops on some malformed or rejecting descriptions, and a peer must never be able to do that to us. Each check gives
 * an empty text when the description is acceptable and a short reason otherwise. Pure functions, any thread.
 */
namespace SessionDescriptionCheck {

inline constexpr int kMaxSdpBytes = 64 * 1024;

/// An offer from a camera: well formed, at least one media line, every line with ICE and DTLS parameters.
QString problemWithOffer(const QString &sdp);

/// An answer to our own offer: as above, plus one accepted media line per offered line, in order, same kinds and
/// mids, only offered payload types, and a DTLS role that an answer may take.
QString problemWithAnswer(const QString &offerSdp, const QString &answerSdp);

/// The a=mid values in media-line order (an empty text for a line without one).
QStringList mediaIds(const QString &sdp);

/// The payload type of the first rtpmap for this encoding (e.g. "OPUS") on the first media line of this kind.
std::optional<int> payloadType(const QString &sdp, const QString &mediaKind, const QString &encodingName);

/// Whether the description's sender sends media of this kind: its first line of the kind is neither rejected nor
/// recvonly or inactive.
bool sendsMedia(const QString &sdp, const QString &mediaKind);

} // namespace SessionDescriptionCheck
