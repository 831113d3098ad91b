#pragma once

#include <QString>

/**
 * A folder that only this user can enter, for files that hold a child's data on their way out of the app
 * (exports, shared pictures). A shared temporary folder such as /tmp lets another user pre-create the folder, or
 * a link in its place, and read or redirect what is written there.
 */
namespace PrivateFolder {

/// `name` inside this user's cache folder; on Windows inside the per-user temporary folder.
QString locationFor(const QString &name);

/// Creates `path` with any missing parents and leaves it at mode 0700. Returns an error text, empty on success:
/// when something that is not a folder is there, when the path is a symbolic link, or when another user owns it.
QString ensure(const QString &path);

} // namespace PrivateFolder
