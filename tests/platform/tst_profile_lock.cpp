// The profile lock between processes: the test holds the profile, a child process of the same program is the
// second instance.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/link_hand_over.h"
#include "platform/profile_lock.h"
#include "support/child_test_run.h"

class TestProfileLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneHolderAtATime();
    void aSecondProcessFindsTheProfileInUse();
    void aSecondProcessHandsItsLinkToTheHolder();

private:
    QString lockPath() const;
    ChildTestRun::Result runSecondProcess();
};

QString TestProfileLock::lockPath() const
{
    // The child is told the parent's folder; the parent makes one per test.
    return qEnvironmentVariable("VELMORA_TEST_PROFILE_LOCK");
}

ChildTestRun::Result TestProfileLock::runSecondProcess()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_TEST_PROFILE_LOCK"), lockPath());
    env.insert(QStringLiteral("VELMORA_TEST_HOLDER_PID"), QString::number(QCoreApplication::applicationPid()));
    return ChildTestRun::run(env);
}

void TestProfileLock::oneHolderAtATime()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmora/profile.lock"));
    {
        ProfileLock first(path);
        ProfileLock second(path);
        QCOMPARE(first.claim(QString(), QStringLiteral("/run/user/1/velmora-links")), ProfileLock::Claim::Held);
        QVERIFY(!second.tryLock());
        QCOMPARE(second.holderPid(), QCoreApplication::applicationPid());
        QCOMPARE(second.holderHandOverPath(), QStringLiteral("/run/user/1/velmora-links"));
    }
    ProfileLock later(path);
    QVERIFY(later.tryLock()); // released with its holder
    QCOMPARE(later.holderHandOverPath(), QString());
}

// The second process learns that the profile is in use, and who holds it; it leaves nothing in the profile.
void TestProfileLock::aSecondProcessFindsTheProfileInUse()
{
    if (ChildTestRun::isChild()) {
        ProfileLock lock(lockPath());
        QCOMPARE(lock.claim(QStringLiteral("velmora-link"), QString()), ProfileLock::Claim::InUse);
        QCOMPARE(lock.holderPid(), qEnvironmentVariable("VELMORA_TEST_HOLDER_PID").toLongLong());
        return;
    }
    QTemporaryDir dir;
    qputenv("VELMORA_TEST_PROFILE_LOCK", dir.filePath(QStringLiteral("Velmora/profile.lock")).toUtf8());
    ProfileLock holder(lockPath());
    QCOMPARE(holder.claim(QString(), QString()), ProfileLock::Claim::Held);
    const QStringList before = QDir(dir.filePath(QStringLiteral("Velmora"))).entryList(QDir::Files | QDir::Hidden);

    const ChildTestRun::Result child = runSecondProcess();
    QVERIFY2(child.passed, child.output.constData());
    QCOMPARE(QDir(dir.filePath(QStringLiteral("Velmora"))).entryList(QDir::Files | QDir::Hidden), before);
    QVERIFY(!ProfileLock(lockPath()).tryLock()); // still the parent's
}

void TestProfileLock::aSecondProcessHandsItsLinkToTheHolder()
{
    if (ChildTestRun::isChild()) {
        ProfileLock lock(lockPath());
        QCOMPARE(lock.claim(QStringLiteral("https://example.invalid/watch/s1?code=c1"), QString()),
                 ProfileLock::Claim::HandedOver);
        return;
    }
    QTemporaryDir dir;
    qputenv("VELMORA_TEST_PROFILE_LOCK", dir.filePath(QStringLiteral("Velmora/profile.lock")).toUtf8());
    LinkHandOver handOver;
    QVERIFY(handOver.listen(dir.filePath(QStringLiteral("links"))));
    ProfileLock holder(lockPath());
    QCOMPARE(holder.claim(QString(), handOver.serverPath()), ProfileLock::Claim::Held);
    QSignalSpy received(&handOver, &LinkHandOver::linkReceived);

    const ChildTestRun::Result child = runSecondProcess();
    QVERIFY2(child.passed, child.output.constData());
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toString(), QStringLiteral("https://example.invalid/watch/s1?code=c1"));
}

QTEST_GUILESS_MAIN(TestProfileLock)
#include "tst_profile_lock.moc"
