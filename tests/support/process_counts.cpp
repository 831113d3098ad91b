/*
 * Takes stock of the running process through Linux's /proc, so that a long test can compare its
 * end with its start. now() counts descriptors and threads and matches the inodes of socket
 * descriptors against the kernel's tables to tell TCP from UDP. settled() repeats now() until the
 * counts hold still, and leftOver() compares the name lists of two readings.
 */
#include "process_counts.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QThreadPool>

namespace {

// Counts are read once descriptors and threads hold still this long.
constexpr int kSteadyMs = 2'000;
// Bounds the wait when the counts keep moving; settled() then returns its latest reading.
constexpr int kSettleLimitMs = 20'000;

int entriesOf(const QString &folder)
{
    // Without QDir::System, links to sockets and pipes, which lead to no ordinary file, would be
    // left out.
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// Socket inodes of /proc/self/net/<table> (the namespace's), with whether each one listens.
void readSocketTable(const QString &table, QHash<QByteArray, bool> &inodes)
{
    QFile file(QStringLiteral("/proc/self/net/") + table);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Row 0 is the column heading. In the others field 3 is the state, 0A meaning listening, and
    // field 9 the inode.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() > 9)
            inodes.insert(fields[9], fields[3] == "0A");
    }
}

} // namespace

ProcessCounts ProcessCounts::now()
{
    ProcessCounts counts;
    counts.descriptors = entriesOf(QStringLiteral("/proc/self/fd"));
    counts.threads = entriesOf(QStringLiteral("/proc/self/task"));
    // A thread may end between the listing and the open, so there can be fewer names than threads.
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            counts.threadNames.append(QString::fromUtf8(comm.readAll().trimmed()));
    }
    QHash<QByteArray, bool> tcp;
    QHash<QByteArray, bool> udp;
    readSocketTable(QStringLiteral("tcp"), tcp);
    readSocketTable(QStringLiteral("tcp6"), tcp);
    readSocketTable(QStringLiteral("udp"), udp);
    readSocketTable(QStringLiteral("udp6"), udp);
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &fd : fds) {
        char target[128] = {};
        const ssize_t length = readlink(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), target,
                                        sizeof target - 1);
        const QByteArray name(target, length > 0 ? length : 0);
        // Cut after the colon so that kinds compare between readings: "socket:[4711]" becomes
        // "socket:", while a path without a colon stays whole.
        counts.descriptorKinds.append(QString::fromUtf8(name.left(name.indexOf(':') > 0 ? name.indexOf(':') + 1 : name.size())));
        if (!name.startsWith("socket:["))
            continue;
        // Drops the 8 characters of "socket:[" and the closing bracket, leaving 4711 as the tables
        // write it.
        const QByteArray inode = name.mid(8).chopped(1);
        if (tcp.contains(inode))
            ++(tcp.value(inode) ? counts.tcpListening : counts.tcpOther);
        else if (udp.contains(inode))
            ++counts.udp;
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // "VmRSS: 204800 kB" gives 204800 / 1024 = 200 megabytes.
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                counts.rssMegabytes = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return counts;
}

ProcessCounts ProcessCounts::settled()
{
    // Qt's pool keeps an idle worker for half a minute after its last task; that one belongs to nobody.
    QThreadPool::globalInstance()->waitForDone();
    QElapsedTimer limit;
    limit.start();
    ProcessCounts last = now();
    QElapsedTimer steady;
    steady.start();
    while (steady.elapsed() < kSteadyMs && limit.elapsed() < kSettleLimitMs) {
        // qWait() keeps events running, so pending deletions and closing sockets can finish
        // meanwhile.
        QTest::qWait(250);
        const ProcessCounts next = now();
        if (next.descriptors != last.descriptors || next.threads != last.threads)
            steady.restart();
        last = next;
    }
    return last;
}

QStringList leftOver(QStringList end, const QStringList &start)
{
    // Takes out one match per item, so repeats count: a, a, b against a leaves a, b.
    for (const QString &item : start)
        end.removeOne(item);
    end.sort();
    return end;
}
