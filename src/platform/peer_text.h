#pragma once

#include <optional>

#include <QString>

/**
 * Text that a network peer chose and that this program shows, stores or writes to its logs (client ids, device
 * names, a camera's names, errors and labels). A peer may send anything: control characters (a newline forges a log
 * line), directional overrides that turn the text around it, and any length (a name of a megabyte, copied into
 * every stored event). Both our servers and the viewer keep such text to these rules.
 */
namespace PeerText {

/// The longest peer-chosen text kept by the servers, in UTF-16 units.
constexpr qsizetype kMaxChars = 128;
/// The longest name (a camera's, a child's, a lullaby's, a viewer's) the viewer shows or stores.
constexpr qsizetype kMaxNameChars = 100;
/// The longest other text (an error, a label, an address, a platform) the viewer shows or stores.
constexpr qsizetype kMaxLineChars = 300;

/// `text` without control characters and line or paragraph separators, trimmed, and cut to kMaxChars (never
/// inside a surrogate pair).
QString clean(const QString &text);

/// `text` on one line for showing or storing: control characters, tabs, line breaks and runs of spaces become one
/// space, directional embeddings, overrides and isolates are dropped, the ends are trimmed, and the result is cut to
/// `maxChars` (never inside a surrogate pair).
QString oneLine(const QString &text, qsizetype maxChars);
inline QString name(const QString &text) { return oneLine(text, kMaxNameChars); }
inline QString line(const QString &text) { return oneLine(text, kMaxLineChars); }

/// A client id as a peer sent it: std::nullopt when it is longer than kMaxChars (the peer is refused), otherwise
/// the id without control characters ("" when nothing is left; the caller then picks an id of its own).
std::optional<QString> clientId(const QString &text);

} // namespace PeerText
