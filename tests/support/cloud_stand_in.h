#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

/**
 * The cloud stand-in program (server/) started for one test on 127.0.0.1 with a port of its choice, and stopped
 * when this object goes.
 */
class CloudStandIn
{
public:
    CloudStandIn() = default;
    ~CloudStandIn();

    /// Starts the program and waits until it listens; false when it did not start within a few seconds.
    bool start(const QStringList &extraArguments = {});
    void stop();

    quint16 port() const { return _port; }
    qint64 processId() const { return _process.processId(); }
    QString httpBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }
    QString relayUrl() const { return QStringLiteral("ws://127.0.0.1:%1/ws").arg(_port); }
    /// The program's peak resident memory (VmHWM) in KiB, or -1 when it cannot be read.
    qint64 peakMemoryKiB() const;

private:
    QProcess _process;
    quint16 _port = 0;
};
