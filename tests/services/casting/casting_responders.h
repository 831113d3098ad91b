#pragma once

#include <memory>

#include <QDebug>
#include <QProcess>

#include "support/test_lan.h"

/// A casting responder (one of the python scripts beside this file) running on a test-LAN host; it runs until its
/// owner ends it.
struct CastingResponderStopper
{
    void operator()(QProcess *process) const
    {
        process->kill();
        process->waitForFinished(5000);
        delete process;
    }
};
using CastingResponder = std::unique_ptr<QProcess, CastingResponderStopper>;

/// Starts `scriptPath` on `host` and waits for its "ready" line; null when it did not start.
inline CastingResponder startCastingResponder(const TestLan &lan, int host, const QString &scriptPath)
{
    CastingResponder process(lan.start(host, QStringLiteral("/usr/bin/python3"), { scriptPath, lan.address(host) }));
    if (!process->waitForReadyRead(20000) || process->readLine().trimmed() != "ready") {
        qWarning().noquote() << scriptPath << "did not start:" << process->readAllStandardError();
        return nullptr;
    }
    return process;
}
