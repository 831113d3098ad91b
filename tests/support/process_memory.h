#pragma once

#include <QFile>
#include <QRegularExpression>

/// This process's memory as the kernel counts it (/proc/self/status), in KiB; -1 when unknown. `field`: "VmRSS"
/// for what it holds now, "VmHWM" for the most it held.
inline qint64 processMemoryKib(const char *field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(field)));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}
