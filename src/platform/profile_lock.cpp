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
    const QString holder = holderHandOverPath();
    if (!holder.isEmpty() && LinkHandOver::handOver(link, holder))
        return Claim::HandedOver;
    return Claim::InUse;
}

bool ProfileLock::tryLock()
{
    QDir().mkpath(QFileInfo(_path).absolutePath());
    if (_lock->tryLock(0))
        return true;
    if (_lock->error() != QLockFile::LockFailedError)
        qCWarning(lcPlatform).noquote() << "Velmora cannot make its profile lock" << _path;
    return false;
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
