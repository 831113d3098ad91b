/*
 * Checks that whenSettled() passes a future's result or exception to the matching callback while
 * the context object lives, and calls neither once the context is destroyed. Each case attaches
 * the callbacks first and settles the promise by hand afterwards, which fixes the order of
 * attaching, losing the context and settling.
 */
#include <QPromise>
#include <QtTest>

#include "platform/future_callbacks.h"

class TestFutureCallbacks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resultAndErrorReachTheContext();
    void nothingRunsAfterTheContextIsGone();
};

void TestFutureCallbacks::resultAndErrorReachTheContext()
{
    QObject context;
    QPromise<int> ok;
    QPromise<int> failing;
    int value = 0;
    QString error;
    whenSettled(ok.future(), &context, [&](int v) { value = v; }, [&](std::exception_ptr) { error = "ok failed"; });
    whenSettled(failing.future(), &context, [&](int) { error = "no error"; }, [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::runtime_error &thrown) {
            error = QString::fromLatin1(thrown.what());
        }
    });
    ok.start();
    ok.addResult(7);
    ok.finish();
    failing.start();
    failing.setException(std::make_exception_ptr(std::runtime_error("refused")));
    failing.finish();
    QTRY_COMPARE(value, 7);
    QTRY_COMPARE(error, QStringLiteral("refused"));
}

void TestFutureCallbacks::nothingRunsAfterTheContextIsGone()
{
    QPromise<int> promise;
    bool called = false;
    {
        QObject context;
        whenSettled(promise.future(), &context, [&](int) { called = true; }, [&](std::exception_ptr) { called = true; });
    }
    promise.start();
    promise.addResult(1);
    promise.finish();
    // Turns the event loop for 20 ms, so that a callback queued in spite of the lost context would
    // run before the check.
    QTest::qWait(20);
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestFutureCallbacks)
#include "tst_future_callbacks.moc"
