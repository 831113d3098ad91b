#pragma once

#include <QString>

/**
 * A small disk of its own for a test that runs in a child process (see child_test_run.h): a tmpfs of `bytes`
 * mounted over a new folder in a mount namespace of the child's own, so that nothing of it is seen outside the
 * child or outlives it. For a full or read-only disk, which a test run as root cannot make of a plain folder
 * (permissions do not hold root back).
 *
 *     SmallDisk disk(64 * 1024);
 *     if (!disk.ready())
 *         QSKIP(qPrintable(disk.error()));
 *     disk.fillLeaving(4096);   // room for a small file, not for a larger one
 *     disk.makeReadOnly();
 */
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool ready() const { return _error.isEmpty(); }
    QString error() const { return _error; }
    QString path() const { return _path; }
    QString filePath(const QString &name) const { return _path + QLatin1Char('/') + name; }

    /// Fills the disk with a filler file until at most `bytes` stay free; returns the bytes that stay free.
    qint64 fillLeaving(qint64 bytes);
    /// Removes the filler: the disk has room again.
    void freeRoom();
    /// Mounts the disk read-only, as it is.
    bool makeReadOnly();

private:
    QString _path;
    QString _error;
};
