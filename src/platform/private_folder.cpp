/*
 * Works out a per-user folder path and makes that folder private: locationFor only computes the
 * path, while ensure creates and checks it on disk.
 */
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace PrivateFolder {

QString locationFor(const QString &name)
{
#ifdef Q_OS_WIN
    const auto base = QStandardPaths::TempLocation; // %TEMP% is per user there
#else
    const auto base = QStandardPaths::CacheLocation;
#endif
    return QDir(QStandardPaths::writableLocation(base)).filePath(name);
}

QString ensure(const QString &path)
{
    const QFileInfo before(path);
    // Tested first because exists() and isDir() follow links, so a link to a folder would
    // otherwise pass as one.
    if (before.isSymLink())
        return QStringLiteral("%1 is a symbolic link").arg(QDir::toNativeSeparators(path));
    if (!before.exists() && !QDir().mkpath(path))
        return QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(path));

    // A fresh QFileInfo, since `before` may have cached the state from before mkpath.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(path));
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid())
        return QStringLiteral("%1 belongs to another user").arg(QDir::toNativeSeparators(path));
    // mkpath leaves the mode to the umask (022 gives 0755); this narrows new and existing folders
    // alike.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!QFile::setPermissions(path, ownerOnly))
        return QStringLiteral("cannot make the folder %1 private").arg(QDir::toNativeSeparators(path));
#endif
    return {};
}

} // namespace PrivateFolder
