/*
 * Checks KeepAwakeLock against stubs of the two D-Bus services it asks: the desktop's screen saver
 * and logind. A Desktop starts a session bus and a system bus, registers the stubs there as the
 * case wants, and builds the lock on connections to the same buses. The stubs note each request
 * and can hold the reply back until answerHeld(), so that a case can release, destroy or retake
 * the lock while its requests are still out. The stubs answer from the test's own thread, so the
 * cases wait with the event loop turning.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/keep_awake_lock.h"
#include "support/private_bus.h"

// The lock is given private buses of the test's own: the suite's session bus is shared by tests running side by
// side, whose cameras would call a screen saver stub there (and only one test could own its name at a time).
namespace {

const QString kReason = QStringLiteral("The camera is streaming to its viewers");

/// A screen saver that grants cookies 41, 42, ... and notes what it was asked; it can hold its answers back.
class ScreenSaverStub : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // Read once for each call, so it must be set before the lock asks; clearing it later does not
    // answer calls already held.
    bool holdAnswers = false;
    QList<QStringList> inhibits; ///< application name, reason
    // In the order granted. The cases compare unInhibits with this list to see that the cookies
    // came back.
    QList<uint> granted;
    QList<uint> unInhibits;

    void answerHeld()
    {
        // The exchange empties the queue first, so a second answerHeld() does not answer the same
        // call again. The cookie is granted only here, so granted stays empty while the call is
        // held.
        for (const QDBusMessage &call : std::exchange(_held, {}))
            _heldOn.send(call.createReply(QVariant::fromValue(grant())));
    }

public Q_SLOTS:
    Q_SCRIPTABLE uint Inhibit(const QString &applicationName, const QString &reason)
    {
        inhibits.append({ applicationName, reason });
        if (!holdAnswers)
            return grant();
        // Keeps QtDBus from replying when the slot returns, so the 0 below does not reach the
        // caller as a cookie.
        setDelayedReply(true);
        _held.append(message());
        // connection() is valid only while the slot runs, so it is kept for the later reply.
        _heldOn = connection();
        return 0;
    }
    Q_SCRIPTABLE void UnInhibit(uint cookie) { unInhibits.append(cookie); }

private:
    uint grant()
    {
        // The size is read before the append: 41 + 0 = 41 for the first cookie, 41 + 1 = 42 for
        // the next.
        granted.append(41 + granted.size());
        return granted.last();
    }

    QList<QDBusMessage> _held;
    // QDBusConnection has no default constructor; this one is not connected until a held call
    // replaces it.
    QDBusConnection _heldOn { QString() };
};

/// logind's manager: each inhibitor is the write end of a pipe whose read end the stub keeps, so it sees the
/// inhibitor closed (end of file) once every copy of the descriptor is.
class LoginManagerStub : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~LoginManagerStub() override
    {
        // The read ends are plain descriptors that the stub owns, unlike the write ends, which
        // QDBusUnixFileDescriptor closes itself.
        for (int fd : std::as_const(_readEnds))
            ::close(fd);
    }

    bool holdAnswers = false;
    QList<QStringList> inhibits; ///< what, who, why, mode

    // Counts the pipes made, so a request whose answer is still held counts too.
    int handedOut() const { return _readEnds.size(); }
    bool closed(int inhibitor) const
    {
        // Nothing is ever written, so a readable read end means end of file.
        pollfd ready { _readEnds.at(inhibitor), POLLIN, 0 };
        // The timeout of 0 makes this a look, not a wait. It gives 0 while a write end is open and
        // 1 after the last one closes, since poll() reports a hang-up even when not asked for it.
        return ::poll(&ready, 1, 0) == 1;
    }
    void answerHeld()
    {
        // The queue is moved into a temporary that ends with the loop, and the stub's copies of
        // the write ends go with it. A copy left in _held would keep closed() false.
        for (const auto &[call, inhibitor] : std::exchange(_held, {}))
            _heldOn.send(call.createReply(QVariant::fromValue(inhibitor)));
    }

public Q_SLOTS:
    Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(
        const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        inhibits.append({ what, who, why, mode });
        int ends[2];
        // O_CLOEXEC keeps a program started later from inheriting a write end, which would hide
        // the end of file.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        _readEnds.append(ends[0]);
        // The raw write end must be closed after this copy is made, or the pipe would stay open
        // whatever the lock does.
        const QDBusUnixFileDescriptor inhibitor(ends[1]); // a copy of its own
        ::close(ends[1]);
        if (!holdAnswers)
            return inhibitor;
        setDelayedReply(true);
        _held.append({ message(), inhibitor });
        _heldOn = connection();
        return {};
    }

private:
    QList<int> _readEnds;
    QList<std::pair<QDBusMessage, QDBusUnixFileDescriptor>> _held;
    QDBusConnection _heldOn { QString() };
};

/// A desktop session: a session bus with a screen saver and a system bus with logind, each where the test wants.
struct Desktop
{
    // NameOnly owns the bus name with no object behind it, so a call reaches an owner but gets an
    // error; with Nowhere the name has no owner at all.
    enum class ScreenSaverAt { Standard, OlderPath, NameOnly, Nowhere };
    enum class Logind { Present, NameOnly, Absent };

    explicit Desktop(ScreenSaverAt screenSaverAt = ScreenSaverAt::Standard, Logind logind = Logind::Present)
    {
        // Leaves up false, so a case stops at its check of it instead of waiting for stubs that
        // were not registered.
        if (!sessionBus.isUp() || !systemBus.isUp())
            return;
        QDBusConnection session = sessionBus.connect();
        const QString path = screenSaverAt == ScreenSaverAt::OlderPath ? QStringLiteral("/ScreenSaver")
                                                                       : QStringLiteral("/org/freedesktop/ScreenSaver");
        // The object is exported before the name is taken, so a caller that sees the name owned
        // also finds the object.
        if (screenSaverAt == ScreenSaverAt::Standard || screenSaverAt == ScreenSaverAt::OlderPath)
            session.registerObject(path, &screenSaver, QDBusConnection::ExportScriptableSlots);
        if (screenSaverAt != ScreenSaverAt::Nowhere)
            session.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
        QDBusConnection system = systemBus.connect();
        if (logind == Logind::Present)
            system.registerObject(
                QStringLiteral("/org/freedesktop/login1"), &login, QDBusConnection::ExportScriptableSlots);
        if (logind != Logind::Absent)
            system.registerService(QStringLiteral("org.freedesktop.login1"));
        up = true;
    }
    std::unique_ptr<KeepAwakeLock> lock()
    {
        return std::make_unique<KeepAwakeLock>(kReason, sessionBus.connect(), systemBus.connect());
    }

    // Members are destroyed in reverse order, so the stubs outlive both buses.
    ScreenSaverStub screenSaver;
    LoginManagerStub login;
    PrivateBus sessionBus;
    PrivateBus systemBus;
    bool up = false;
};

// In the order LoginManagerStub::Inhibit() notes its arguments; the second is the application name
// set in initTestCase().
const QStringList kLogindRequest
    = { QStringLiteral("idle:sleep"), QStringLiteral("Velmora"), kReason, QStringLiteral("block") };

} // namespace

// The enums are columns of a data table. The macro specializes a Qt template, so it has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Desktop::ScreenSaverAt)
Q_DECLARE_METATYPE(Desktop::Logind)

class TestKeepAwakeLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Velmora")); }

    void holdsBothUntilLetGo_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("released") << false;
        QTest::newRow("destroyed") << true;
    }
    void holdsBothUntilLetGo()
    {
        QFETCH(bool, destroyed);
        Desktop desktop;
        QVERIFY(desktop.up);
        std::unique_ptr<KeepAwakeLock> lock = desktop.lock();
        const QFuture<void> taken = lock->acquire();
        QTRY_VERIFY(taken.isFinished());
        QCOMPARE(desktop.screenSaver.inhibits, QList<QStringList>({ { QStringLiteral("Velmora"), kReason } }));
        QCOMPARE(desktop.login.inhibits, QList<QStringList>({ kLogindRequest }));
        QVERIFY(lock->isHeld() && lock->holdsScreenSaver() && lock->holdsSleepInhibitor());
        QVERIFY(!desktop.login.closed(0));

        // Taken again (the window came back): still the one hold.
        QVERIFY(lock->acquire().isFinished());
        QCOMPARE(desktop.screenSaver.inhibits.size(), 1);
        QCOMPARE(desktop.login.inhibits.size(), 1);

        if (destroyed)
            lock.reset();
        else
            lock->release();
        QTRY_COMPARE(desktop.screenSaver.unInhibits, desktop.screenSaver.granted);
        QTRY_VERIFY(desktop.login.closed(0));
        // The lock is null in this row, and the checks below use it.
        if (destroyed)
            return;
        QVERIFY(!lock->isHeld() && !lock->holdsScreenSaver() && !lock->holdsSleepInhibitor());

        // A hold after a release is a new one.
        const QFuture<void> retaken = lock->acquire();
        QTRY_VERIFY(retaken.isFinished());
        // One grant for each hold; a request wrongly sent by the repeated acquire() above would be
        // counted here too.
        QCOMPARE(desktop.screenSaver.granted.size(), 2);
        QCOMPARE(desktop.login.handedOut(), 2);
        QVERIFY(lock->holdsScreenSaver() && lock->holdsSleepInhibitor());
    }

    void screenSaverAtTheOlderPath()
    {
        Desktop desktop(Desktop::ScreenSaverAt::OlderPath);
        QVERIFY(desktop.up);
        std::unique_ptr<KeepAwakeLock> lock = desktop.lock();
        const QFuture<void> taken = lock->acquire();
        QTRY_VERIFY(taken.isFinished());
        QVERIFY(lock->holdsScreenSaver());
        QCOMPARE(desktop.screenSaver.inhibits.size(), 1);
        lock->release();
        // The cookie goes back to the object that gave it.
        QTRY_COMPARE(desktop.screenSaver.unInhibits, desktop.screenSaver.granted);
    }

    void missingServicesAreSkippedQuietly_data()
    {
        QTest::addColumn<bool>("buses");
        QTest::addColumn<Desktop::ScreenSaverAt>("screenSaverAt");
        QTest::addColumn<Desktop::Logind>("logind");
        QTest::newRow("no buses") << false << Desktop::ScreenSaverAt::Nowhere << Desktop::Logind::Absent;
        QTest::newRow("buses without the services")
            << true << Desktop::ScreenSaverAt::Nowhere << Desktop::Logind::Absent;
        QTest::newRow("names owned, no such objects")
            << true << Desktop::ScreenSaverAt::NameOnly << Desktop::Logind::NameOnly;
        QTest::newRow("screen saver only") << true << Desktop::ScreenSaverAt::Standard << Desktop::Logind::Absent;
        QTest::newRow("logind only") << true << Desktop::ScreenSaverAt::Nowhere << Desktop::Logind::Present;
    }
    void missingServicesAreSkippedQuietly()
    {
        QFETCH(bool, buses);
        QFETCH(Desktop::ScreenSaverAt, screenSaverAt);
        QFETCH(Desktop::Logind, logind);
        Desktop desktop(screenSaverAt, logind);
        QVERIFY(desktop.up);
        // No bus listens at this path, so both connections come back unconnected. Desktop still
        // runs its own buses in that row; the lock is just not given them.
        const QString nowhere = QStringLiteral("unix:path=%1/no-bus-here").arg(QDir::tempPath());
        std::unique_ptr<KeepAwakeLock> lock = buses
            ? desktop.lock()
            : std::make_unique<KeepAwakeLock>(kReason, QDBusConnection::connectToBus(nowhere, QStringLiteral("none-1")),
                QDBusConnection::connectToBus(nowhere, QStringLiteral("none-2")));
        // Set after the buses and the lock are made, so it judges only taking and releasing: from
        // here on a warning with any text fails the case.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));

        const QFuture<void> taken = lock->acquire();
        QTRY_VERIFY(taken.isFinished());
        // Held means asked for and not let go, not granted: it is true even in the rows where both
        // checks below expect false.
        QVERIFY(lock->isHeld());
        QCOMPARE(lock->holdsScreenSaver(), screenSaverAt == Desktop::ScreenSaverAt::Standard);
        QCOMPARE(lock->holdsSleepInhibitor(), logind == Desktop::Logind::Present);
        lock->release();
        QVERIFY(!lock->isHeld());
        // Where nothing was granted both lists are empty and this passes at once, as does the loop
        // below with no inhibitors.
        QTRY_COMPARE(desktop.screenSaver.unInhibits, desktop.screenSaver.granted);
        for (int inhibitor = 0; inhibitor < desktop.login.handedOut(); ++inhibitor)
            QTRY_VERIFY(desktop.login.closed(inhibitor));
    }

    void letGoWhileBeingTaken_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("released") << "release";
        QTest::newRow("destroyed") << "destroy";
        QTest::newRow("released and taken again") << "release, acquire";
    }
    void letGoWhileBeingTaken()
    {
        QFETCH(QString, meanwhile);
        Desktop desktop;
        QVERIFY(desktop.up);
        desktop.screenSaver.holdAnswers = true;
        desktop.login.holdAnswers = true;
        std::unique_ptr<KeepAwakeLock> lock = desktop.lock();
        const QFuture<void> taken = lock->acquire();
        // Both requests must have reached the stubs before the let-go, or the case would not test
        // answers that come late.
        QTRY_VERIFY(desktop.screenSaver.inhibits.size() == 1 && desktop.login.inhibits.size() == 1);
        QVERIFY(!taken.isFinished());

        QFuture<void> takenAgain;
        // "release, acquire" takes the else branch too, so the lock is released first and taken
        // again before any answer is sent.
        if (meanwhile == "destroy") {
            lock.reset();
        } else {
            lock->release();
            QVERIFY(taken.isFinished()); // nobody waits for a hold that was let go
        }
        if (meanwhile.endsWith("acquire"))
            takenAgain = lock->acquire();
        desktop.screenSaver.answerHeld();
        desktop.login.answerHeld();

        if (meanwhile.endsWith("acquire")) {
            QTRY_VERIFY(takenAgain.isFinished());
            QVERIFY(lock->holdsScreenSaver() && lock->holdsSleepInhibitor());
            QCOMPARE(desktop.screenSaver.inhibits.size(), 1); // the call still out was the hold
            QCOMPARE(desktop.login.inhibits.size(), 1);
            // The second hold took over the late cookie, so the release in between must not have
            // sent it back.
            QVERIFY(desktop.screenSaver.unInhibits.isEmpty());
            QVERIFY(!desktop.login.closed(0));
            return;
        }
        // What arrives after the let-go is given back at once.
        QTRY_COMPARE(desktop.screenSaver.unInhibits, QList<uint>({ 41 }));
        QTRY_VERIFY(desktop.login.closed(0));
        // Null in the destroyed row, where the cookie and the inhibitor had to be given back
        // without the lock object.
        if (lock)
            QVERIFY(!lock->holdsScreenSaver() && !lock->holdsSleepInhibitor());
    }
};

QTEST_GUILESS_MAIN(TestKeepAwakeLock)
#include "tst_keep_awake_lock.moc"
