#pragma once

#include <QByteArray>
#include <QString>

/**
 * What "share" means on a desktop without a share sheet: a copy of the file where the user chose to save it (a
 * save dialog picks the place) and the accompanying text on the clipboard. UI thread only (the clipboard).
 */
namespace DesktopShare {

/// Writes the bytes of the file at `source` to `destination`, replacing a file there; the destination is
/// written whole or not at all. Returns an error text, empty on success.
QString saveCopy(const QString &source, const QString &destination);
/// As saveCopy, from bytes held in memory (a picture rendered for sharing).
QString saveBytes(const QByteArray &bytes, const QString &destination);
/// Puts `text` on the system clipboard; nothing when it is empty.
void putText(const QString &text);

} // namespace DesktopShare
