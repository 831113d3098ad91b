#include "platform/profile_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/link_hand_over.h"
#include "platform/platform_log.h"

QString ProfileLock::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Velmora/profile.lock"));
}

ProfileLock::ProfileLock(const QString &path)
    : _path(path)
    , _lock(std::make_unique<QLockFile>(path))
{
    // Held for a whole run: only a lock whose process has ended counts as stale, never an old one.
    _lock->setStaleLockTime(0);
}

ProfileLock::~ProfileLock()
{
    if (_lock->isLocked())
        QFile::remove(handOverNotePath());
}

ProfileLock::Claim ProfileLock::claim(const QString &link, const QString &ownHandOverPath)
{
    if (tryLock()) {
        publishHandOverPath(ownHandOverPath);
        return Claim::Held;
    }
    if (_folderNotWritable)
        return Claim::FolderNotWritable;
    const QString holder = holderHandOverPath();
    if (!holder.isEmpty() && LinkHandOver::handOver(link, holder))
        return Claim::HandedOver;
    return Claim::InUse;
}

bool ProfileLock::tryLock()
{
    QDir().mkpath(folder());
    _folderNotWritable = false;
    if (_lock->tryLock(0))
        return true;
    // Only a lock that another process holds is one: any other failure is the folder's (read-only, full, or not
    // a folder at all), and says nothing about another instance.
    _folderNotWritable = _lock->error() != QLockFile::LockFailedError;
    if (_folderNotWritable)
        qCWarning(lcPlatform).noquote() << "Velmora cannot make its profile lock" << _path;
    return false;
}

QString ProfileLock::folder() const
{
    return QFileInfo(_path).absolutePath();
}

QString ProfileLock::handOverNotePath() const
{
    return _path + QStringLiteral(".links");
}

void ProfileLock::publishHandOverPath(const QString &socketPath)
{
    QSaveFile note(handOverNotePath());
    if (!note.open(QIODevice::WriteOnly) || note.write(socketPath.toUtf8()) < 0 || !note.commit())
        qCWarning(lcPlatform).noquote() << "Velmora cannot name its link hand-over beside the profile lock";
}

QString ProfileLock::holderHandOverPath() const
{
    QFile note(handOverNotePath());
    if (!note.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(note.read(4096)).trimmed();
}

qint64 ProfileLock::holderPid() const
{
    qint64 pid = 0;
    QString hostName;
    QString appName;
    return _lock->getLockInfo(&pid, &hostName, &appName) ? pid : 0;
}
