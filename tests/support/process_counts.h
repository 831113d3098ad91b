#pragma once

#include <QStringList>

/**
 * What this process holds at one moment, read from /proc/self: descriptors (with their kinds and the TCP and UDP
 * sockets among them, from the namespace's socket tables), threads (with their names) and resident memory. For
 * soaks that check a long run gives back what it takes.
 */
struct ProcessCounts
{
    QStringList threadNames;
    QStringList descriptorKinds;
    int descriptors = 0;
    int threads = 0;
    int tcpListening = 0;
    int tcpOther = 0;
    int udp = 0;
    double rssMegabytes = 0;

    static ProcessCounts now();
    /// The counts once descriptors and threads have not changed for a while (GStreamer and libnice end their
    /// threads a little after their objects go), or at a limit; Qt's global pool is emptied first.
    static ProcessCounts settled();
};

/// What `end` has more of than `start`: the names of threads or the kinds of descriptors left over.
QStringList leftOver(QStringList end, const QStringList &start);

/// end / start, or 0 without a start.
inline double ratio(double end, double start)
{
    return start > 0 ? end / start : 0.0;
}
