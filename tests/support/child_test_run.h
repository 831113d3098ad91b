#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

/**
 * Runs the current test function (with its current data row) again in a child process of the same test program,
 * for conditions that must hold from a process's start: GLib and QtKeychain find the session bus once per process,
 * so "no D-Bus session" cannot be switched on inside a process that has already used one.
 *
 *     if (!ChildTestRun::isChild()) {
 *         const ChildTestRun::Result child = ChildTestRun::run(environment);
 *         if (child.skipped)
 *             QSKIP("skipped in the child");
 *         QVERIFY2(child.passed, child.output.constData());
 *         return;
 *     }
 *     ... the checks, run in the child ...
 *
 * The parent's event loop keeps running while it waits, so a stand-in service of the parent can answer the child.
 */
namespace ChildTestRun {

struct Result
{
    bool passed = false;
    bool skipped = false; ///< the child skipped the function (passed is then false)
    QByteArray output; ///< the child's whole test log, for the failure message
};

/// True inside a child started by run().
bool isChild();

/// Runs the current test function and data row in a child with `environment` (plus the child's mark).
Result run(QProcessEnvironment environment, int timeoutMs = 60000);

} // namespace ChildTestRun
