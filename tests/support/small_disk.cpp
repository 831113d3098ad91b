/*
 * Mounts a tmpfs of a given size in a mount namespace of the child process, then fills, frees or
 * remounts it on request. The constructor stops at the first step that fails and keeps its message
 * in _error, which ready() tests, so a caller checks ready() before the other methods.
 * fillLeaving() and freeRoom() share one filler file on the disk.
 */
#include "support/small_disk.h"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QCoreApplication>

#include "support/child_test_run.h"

namespace {

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

qint64 freeBytes(const QString &path)
{
    struct statvfs info {};
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

QString fillerPath(const QString &disk)
{
    return disk + QStringLiteral("/.filler");
}

} // namespace

SmallDisk::SmallDisk(qint64 bytes)
{
    if (!ChildTestRun::isChild()) {
        _error = QStringLiteral("a small disk is made in a child run only");
        return;
    }
    // The mount point is made before the namespace, so it is in the system's temporary folder; removed again, empty,
    // at the end.
    _path = QDir::tempPath() + QStringLiteral("/velmora-small-disk-%1").arg(QCoreApplication::applicationPid());
    if (!QDir().mkpath(_path)) {
        _error = QStringLiteral("cannot make %1").arg(_path);
        return;
    }
    if (unshare(CLONE_NEWNS) != 0) {
        _error = systemError("unshare(CLONE_NEWNS)");
        return;
    }
    // A new namespace copies the mounts with their propagation, so under a shared root the tmpfs
    // below would also appear outside; this has to come before it.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        _error = systemError("making the mounts private");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (mount("tmpfs", QFile::encodeName(_path).constData(), "tmpfs", 0, options.constData()) != 0)
        _error = systemError("mounting a tmpfs");
}

SmallDisk::~SmallDisk()
{
    // Detaching works even with files still open, and must precede rmdir(), which cannot remove a
    // folder that is a mount point.
    if (ready())
        umount2(QFile::encodeName(_path).constData(), MNT_DETACH);
    if (!_path.isEmpty())
        QDir().rmdir(_path);
}

qint64 SmallDisk::fillLeaving(qint64 bytes)
{
    QFile filler(fillerPath(_path));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return freeBytes(_path);
    const QByteArray block(4096, 'x');
    // Each block is flushed before the free space is asked again: from 12288 free bytes with 4096
    // to leave, two blocks are written.
    while (freeBytes(_path) > bytes) {
        if (filler.write(block) != block.size() || !filler.flush())
            break;
    }
    filler.close();
    return freeBytes(_path);
}

void SmallDisk::freeRoom()
{
    QFile::remove(fillerPath(_path));
}

bool SmallDisk::makeReadOnly()
{
    return mount(nullptr, QFile::encodeName(_path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
