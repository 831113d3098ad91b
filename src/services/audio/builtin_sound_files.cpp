#include "services/audio/builtin_sound_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

#include "services/services_log.h"

namespace {

QString cacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return {};
    const QString folder = QDir(base).filePath(QStringLiteral("builtin-audio"));
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// Writes the resource's bytes to the cache once; empty on any failure.
QString cachedCopy(const QString &resource)
{
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = source.readAll();
    const QString folder = cacheFolder();
    if (folder.isEmpty())
        return {};
    const QString digest
        = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
    const QString path = QDir(folder).filePath(digest + QLatin1Char('-') + QFileInfo(resource).fileName());
    if (QFileInfo(path).size() == bytes.size())
        return path;
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        qCWarning(lcServices) << "Cannot cache the built-in sound" << resource << "in" << folder;
        return {};
    }
    return path;
}

} // namespace

QString BuiltinSoundFiles::resourcePath(const QString &assetPath)
{
    return QStringLiteral(":/assets/") + assetPath;
}

QUrl BuiltinSoundFiles::urlFor(const QString &assetPath)
{
    static QHash<QString, QUrl> known; // UI thread only
    if (const auto found = known.constFind(assetPath); found != known.constEnd()) {
        // A cache folder can be emptied while the app runs (a cleaner, the user): the copy is then written again
        // rather than every later start failing on a file that is gone.
        if (!found->isLocalFile() || QFileInfo::exists(found->toLocalFile()))
            return *found;
        known.erase(found);
    }
    const QString resource = resourcePath(assetPath);
    if (!QFileInfo::exists(resource))
        return {};
    const QString copy = cachedCopy(resource);
    const QUrl url = copy.isEmpty() ? QUrl(QStringLiteral("qrc") + resource) : QUrl::fromLocalFile(copy);
    known.insert(assetPath, url);
    return url;
}
