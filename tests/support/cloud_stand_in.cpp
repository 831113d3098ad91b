#include "support/cloud_stand_in.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include "support/test_paths.h"

CloudStandIn::~CloudStandIn()
{
    stop();
}

bool CloudStandIn::start(const QStringList &extraArguments)
{
    // With the channels apart, error output cannot land in the middle of the ready line.
    _process.setProcessChannelMode(QProcess::SeparateChannels);
    _process.setReadChannel(QProcess::StandardOutput);
    _process.start(cloudStandInProgramPath(),
        QStringList {
            QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0") }
            + extraArguments);
    if (!_process.waitForStarted(5000))
        return false;
    static const QRegularExpression ready(QStringLiteral("listening on port (\\d+)"));
    QByteArray output;
    QDeadlineTimer deadline(kTestWaitBackstopMs);
    while (!deadline.hasExpired() && _process.state() == QProcess::Running) {
        // Lines already buffered are taken first, because waitForReadyRead() waits for new data
        // and would sit on a line that had already come.
        if (_process.canReadLine() || _process.waitForReadyRead(int(deadline.remainingTime()))) {
            output += _process.readLine();
            const QRegularExpressionMatch match = ready.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                _port = quint16(match.captured(1).toUInt());
                return true;
            }
        }
    }
    return false;
}

void CloudStandIn::stop()
{
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.terminate();
    if (!_process.waitForFinished(3000)) {
        _process.kill();
        _process.waitForFinished(3000);
    }
}

qint64 CloudStandIn::peakMemoryKiB() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line "VmHWM:   5120 kB" gives 5120.
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = peak.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}
