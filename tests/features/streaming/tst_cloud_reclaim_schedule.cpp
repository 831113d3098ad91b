#include <QtTest>

#include "features/streaming/carriers/cloud_reclaim_schedule.h"

class TestCloudReclaimSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneAttemptWaitsAndTakesAReconnectAskedMeanwhile()
    {
        QList<bool> attempts; // each attempt's `reconnect`
        CloudReclaimSchedule schedule([&](bool reconnect) { attempts.append(reconnect); });
        schedule.setBackoff(1, 1);
        schedule.schedule(false);
        schedule.schedule(true); // the relay's socket was lost while the allocation waited
        QVERIFY(schedule.pending());
        QTRY_COMPARE(attempts, QList<bool>({ true }));
        QVERIFY(!schedule.pending());
        // The next attempt starts with the allocation alone again.
        schedule.schedule(false);
        QTRY_COMPARE(attempts, QList<bool>({ true, false }));
    }

    void aCancelDropsTheWaitingAttemptAndOlderAnswers()
    {
        QList<bool> attempts;
        CloudReclaimSchedule schedule([&](bool reconnect) { attempts.append(reconnect); });
        schedule.setBackoff(1, 1);
        const quint64 underWay = schedule.begin();
        QVERIFY(schedule.isCurrent(underWay));
        schedule.schedule(true);
        schedule.cancel();
        QVERIFY(!schedule.pending());
        QVERIFY(!schedule.isCurrent(underWay));
        // Nor does the cancelled attempt's reconnect carry over to the next one.
        schedule.schedule(false);
        QTRY_COMPARE(attempts, QList<bool>({ false }));
    }

    void anAttemptUnderWayReplacesTheWaitingOne()
    {
        QList<bool> attempts;
        CloudReclaimSchedule schedule([&](bool reconnect) { attempts.append(reconnect); });
        schedule.setBackoff(1, 1);
        const quint64 underWay = schedule.begin();
        schedule.schedule(true);
        schedule.dropWaiting();
        QVERIFY(!schedule.pending());
        // Its own answer still counts: only a cancel or a newer attempt makes it old.
        QVERIFY(schedule.isCurrent(underWay));
        schedule.schedule(false);
        QTRY_COMPARE(attempts, QList<bool>({ false }));
    }
};

QTEST_GUILESS_MAIN(TestCloudReclaimSchedule)
#include "tst_cloud_reclaim_schedule.moc"
