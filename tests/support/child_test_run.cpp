/*
 * Runs the current test function again in a second process of the same program and reduces its
 * exit state and log to a result. run() sets a mark in the child's environment. isChild() looks
 * for that mark, so a test body can tell which side it is on.
 */
#include "support/child_test_run.h"
#include "support/test_program.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr char kChildMark[] = "VELMORA_CHILD_TEST_RUN";

} // namespace

bool ChildTestRun::isChild()
{
    return qEnvironmentVariableIsSet(kChildMark);
}

ChildTestRun::Result ChildTestRun::run(QProcessEnvironment environment, int timeoutMs)
{
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    // A function "loads" with the row "empty" is passed on as "loads:empty", which limits the
    // child to that one row.
    if (const char *tag = QTest::currentDataTag(); tag && *tag)
        function += QLatin1Char(':') + QString::fromLocal8Bit(tag);
    environment.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy finished(&child, &QProcess::finished);
    child.start(QCoreApplication::applicationFilePath(), TestProgram::argumentsForChild({ function }));
    Result result;
    if (!child.waitForStarted()) {
        result.output = child.errorString().toUtf8();
        return result;
    }
    if (!finished.wait(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        result.output = "the child run did not end in time\n";
    }
    result.output += child.readAll();
    // A killed child does not count as a normal exit, so a timeout gives neither passed nor
    // skipped.
    const bool ended = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                       && result.output.contains("Totals:");
    result.skipped = ended && result.output.contains("SKIP   :");
    result.passed = ended && !result.skipped;
    return result;
}
