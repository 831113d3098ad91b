#pragma once

#include <optional>

#include <QString>

/**
 * Text that a network peer chose and that this program shows or writes to its logs (client ids, device names and
 * the like). A peer may send anything: control characters (a newline forges a log line) and any length. Both our
 * servers keep such text to the same rule.
 */
namespace PeerText {

/// The longest peer-chosen text kept, in UTF-16 units.
constexpr qsizetype kMaxChars = 128;

/// `text` without control characters and line or paragraph separators, trimmed, and cut to kMaxChars (never
/// inside a surrogate pair).
QString clean(const QString &text);

/// A client id as a peer sent it: std::nullopt when it is longer than kMaxChars (the peer is refused), otherwise
/// the id without control characters ("" when nothing is left; the caller then picks an id of its own).
std::optional<QString> clientId(const QString &text);

} // namespace PeerText
