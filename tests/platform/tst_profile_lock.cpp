// The profile lock between processes: the test holds the profile, a child process of the same program is the
// second instance.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/link_hand_over.h"
#include "platform/profile_lock.h"
#include "support/child_test_run.h"
#include "support/small_disk.h"

// The tests that need two processes keep both roles in one function: isChild() picks the second
// instance's branch, which returns before any of the holder's setup. The roles share the lock
// path, and where needed the holder's process id, through environment variables.
class TestProfileLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneHolderAtATime();
    void aSecondProcessFindsTheProfileInUse();
    void aSecondProcessHandsItsLinkToTheHolder();
    void aFolderThatCannotBeWrittenIsNamedAsSuch_data();
    void aFolderThatCannotBeWrittenIsNamedAsSuch();

private:
    QString lockPath() const;
    ChildTestRun::Result runSecondProcess();
};

// Both roles read the variable, so the parent has to set it before it creates its lock.
QString TestProfileLock::lockPath() const
{
    // The child is told the parent's folder; the parent makes one per test.
    return qEnvironmentVariable("VELMORA_TEST_PROFILE_LOCK");
}

ChildTestRun::Result TestProfileLock::runSecondProcess()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_TEST_PROFILE_LOCK"), lockPath());
    // Lets the child check that the lock names this very process as its holder.
    env.insert(QStringLiteral("VELMORA_TEST_HOLDER_PID"), QString::number(QCoreApplication::applicationPid()));
    return ChildTestRun::run(env);
}

void TestProfileLock::oneHolderAtATime()
{
    QTemporaryDir dir;
    // The Velmora folder does not exist yet, so the first claim has to create it.
    const QString path = dir.filePath(QStringLiteral("Velmora/profile.lock"));
    {
        ProfileLock first(path);
        ProfileLock second(path);
        QCOMPARE(first.claim(QString(), QStringLiteral("/run/user/1/velmora-links")), ProfileLock::Claim::Held);
        // Both locks belong to one process, so an equal process id must not be taken for
        // permission to share the lock.
        QVERIFY(!second.tryLock());
        QCOMPARE(second.holderPid(), QCoreApplication::applicationPid());
        // The path given to claim() is published with the lock, where another instance can read
        // it.
        QCOMPARE(second.holderHandOverPath(), QStringLiteral("/run/user/1/velmora-links"));
    }
    // The block above destroyed both objects, which freed the lock.
    ProfileLock later(path);
    QVERIFY(later.tryLock()); // released with its holder
    // tryLock() publishes no hand-over path, and the one left by the earlier holder must not show
    // through.
    QCOMPARE(later.holderHandOverPath(), QString());
}

// The second process learns that the profile is in use, and who holds it; it leaves nothing in the profile.
void TestProfileLock::aSecondProcessFindsTheProfileInUse()
{
    if (ChildTestRun::isChild()) {
        ProfileLock lock(lockPath());
        // The child has a link to deliver, but the holder claimed with an empty hand-over path, so
        // the result is InUse and not HandedOver.
        QCOMPARE(lock.claim(QStringLiteral("velmora-link"), QString()), ProfileLock::Claim::InUse);
        QCOMPARE(lock.holderPid(), qEnvironmentVariable("VELMORA_TEST_HOLDER_PID").toLongLong());
        return;
    }
    QTemporaryDir dir;
    qputenv("VELMORA_TEST_PROFILE_LOCK", dir.filePath(QStringLiteral("Velmora/profile.lock")).toUtf8());
    ProfileLock holder(lockPath());
    QCOMPARE(holder.claim(QString(), QString()), ProfileLock::Claim::Held);
    // Hidden files are listed too, so that a temporary file left by the child would be noticed.
    const QStringList before = QDir(dir.filePath(QStringLiteral("Velmora"))).entryList(QDir::Files | QDir::Hidden);

    const ChildTestRun::Result child = runSecondProcess();
    QVERIFY2(child.passed, child.output.constData());
    QCOMPARE(QDir(dir.filePath(QStringLiteral("Velmora"))).entryList(QDir::Files | QDir::Hidden), before);
    // A refused claim, and the exit of the process that made it, must not release the parent's
    // lock.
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
    // Listening comes before the claim because the claim publishes the server's path.
    QVERIFY(handOver.listen(dir.filePath(QStringLiteral("links"))));
    ProfileLock holder(lockPath());
    QCOMPARE(holder.claim(QString(), handOver.serverPath()), ProfileLock::Claim::Held);
    // The spy is attached before the child starts, so no signal can be missed.
    QSignalSpy received(&handOver, &LinkHandOver::linkReceived);

    const ChildTestRun::Result child = runSecondProcess();
    QVERIFY2(child.passed, child.output.constData());
    // The link may still wait in the socket when the child has ended; this macro runs the event
    // loop until the signal arrives or time runs out.
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toString(), QStringLiteral("https://example.invalid/watch/s1?code=c1"));
}

void TestProfileLock::aFolderThatCannotBeWrittenIsNamedAsSuch_data()
{
    QTest::addColumn<QString>("disk");
    QTest::newRow("read-only disk") << "read-only";
    QTest::newRow("full disk") << "full";
    QTest::newRow("a file where the folder belongs") << "file";
}

// No lock can be made: the start is told that the folder cannot be written, never that a process holds the profile.
void TestProfileLock::aFolderThatCannotBeWrittenIsNamedAsSuch()
{
    // The disk is set up in the child alone; the parent passes on its skip, failure or success.
    if (!ChildTestRun::isChild()) {
        const ChildTestRun::Result child = ChildTestRun::run(QProcessEnvironment::systemEnvironment());
        if (child.skipped)
            QSKIP("skipped in the child");
        QVERIFY2(child.passed, child.output.constData());
        return;
    }
    QFETCH(QString, disk);
    SmallDisk small(64 * 1024);
    if (!small.ready())
        QSKIP(qPrintable(small.error()));
    // The folder is made while the disk still accepts writes, so in the first two rows it is the
    // lock file that cannot be created, not its folder.
    QVERIFY(QDir().mkpath(small.filePath(QStringLiteral("Velmora"))));
    QString path = small.filePath(QStringLiteral("Velmora/profile.lock"));
    if (disk == QLatin1String("read-only")) {
        QVERIFY(small.makeReadOnly());
    } else if (disk == QLatin1String("full")) {
        // Asks for no free room at all and checks that none is left.
        QCOMPARE(small.fillLeaving(0), 0);
    } else {
        // A plain file takes the place of the lock's folder, so no file can be created below it.
        QFile blocker(small.filePath(QStringLiteral("Velmora/Velmora")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        path = small.filePath(QStringLiteral("Velmora/Velmora/profile.lock"));
    }
    ProfileLock lock(path);
    // A link is passed although no one holds the profile, so a failure to write must not be
    // reported as InUse or HandedOver.
    QCOMPARE(lock.claim(QStringLiteral("velmora-link"), QString()), ProfileLock::Claim::FolderNotWritable);
    QVERIFY(lock.folderNotWritable());
    QCOMPARE(lock.folder(), QFileInfo(path).absolutePath());
    // 0 stands for no known holder.
    QCOMPARE(lock.holderPid(), 0);
}

QTEST_GUILESS_MAIN(TestProfileLock)
#include "tst_profile_lock.moc"
