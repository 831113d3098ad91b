#include <QDBusConnection>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

#include "platform/keychain_secure_store.h"
#include "platform/preference_store.h"
#include "platform/store_error.h"
#include "support/child_test_run.h"
#include "support/keychainless_session.h"
#include "support/temp_app_folders.h"

namespace {

bool filesHold(const QString &folder, const QString &text)
{
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            return true;
    }
    return false;
}

} // namespace

// The keyring tests run against the real Secret Service: scripts/test.sh starts a D-Bus session with an unlocked
// gnome-keyring and sets VELMORA_TEST_KEYRING; outside it they are skipped rather than run against the memory
// fallback. The tests of sessions without a keychain run their checks in a child process with that session.
class TestKeychainSecureStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripsThroughTheKeyring();
    void secretsNeverReachTheFileSystem();
    void withoutAKeychainSecretsLastThisRunOnly_data();
    void withoutAKeychainSecretsLastThisRunOnly();
    void aKeychainThatFailsStillRaises();

private:
    QString uniqueKey(const QString &name) const;
};

#define REQUIRE_SUITE_KEYRING()                                                                                    \
    do {                                                                                                           \
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_KEYRING"))                                                    \
            QSKIP("needs the suite's keyring (run through scripts/test.sh)");                                      \
    } while (false)

QString TestKeychainSecureStore::uniqueKey(const QString &name) const
{
    return QStringLiteral("%1:%2").arg(name).arg(QCoreApplication::applicationPid());
}

void TestKeychainSecureStore::roundTripsThroughTheKeyring()
{
    REQUIRE_SUITE_KEYRING();
    KeychainSecureStore store(QStringLiteral("VelmoraTest"));
    const QString key = uniqueKey(QStringLiteral("historyCode"));
    QCOMPARE(store.read(key), std::nullopt);

    store.write(key, QStringLiteral("code-Ä-1"));
    QVERIFY(!store.keepsSecretsForThisRunOnly());
    // A second store (as after a restart) reads what the first wrote.
    KeychainSecureStore reopened(QStringLiteral("VelmoraTest"));
    QCOMPARE(reopened.read(key), std::optional<QString>(QStringLiteral("code-Ä-1")));

    // An empty text is a value, not a missing key.
    store.write(key, QString());
    const std::optional<QString> empty = reopened.read(key);
    QVERIFY(empty.has_value());
    QVERIFY(empty->isEmpty());

    store.remove(key);
    QCOMPARE(reopened.read(key), std::nullopt);
    store.remove(key); // removing a missing key is not an error
}

void TestKeychainSecureStore::secretsNeverReachTheFileSystem()
{
    REQUIRE_SUITE_KEYRING();
    TempAppFolders folders;
    const QString secret = QStringLiteral("s3cret-%1").arg(QCoreApplication::applicationPid());
    PreferenceStore preferences = PreferenceStore::open(PreferenceStore::defaultFilePath());
    preferences.setString(QStringLiteral("deviceId"), QStringLiteral("d1"));
    KeychainSecureStore store(QStringLiteral("VelmoraTest"));
    const QString key = uniqueKey(QStringLiteral("sourcePairingCode"));
    store.write(key, secret);

    // The keyring holds it (checked with the system's own tool)...
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--unlock"),
                                                 QStringLiteral("server"), QStringLiteral("VelmoraTest")});
    QVERIFY(lookup.waitForFinished(10000));
    QVERIFY(QString::fromUtf8(lookup.readAllStandardOutput() + lookup.readAllStandardError()).contains(key));

    // ...and no file of the app's folders does.
    QDirIterator files(folders.home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
    }
    store.remove(key);
}

void TestKeychainSecureStore::withoutAKeychainSecretsLastThisRunOnly_data()
{
    QTest::addColumn<KeychainlessSession::Kind>("kind");
    QTest::newRow("no session bus, no display") << KeychainlessSession::Kind::NoBusNoDisplay;
    QTest::newRow("no session bus, no dbus-launch") << KeychainlessSession::Kind::NoDbusLaunch;
    QTest::newRow("bus address where none listens") << KeychainlessSession::Kind::DanglingAddress;
    QTest::newRow("empty bus address") << KeychainlessSession::Kind::EmptyAddress;
    QTest::newRow("session bus without a keychain service") << KeychainlessSession::Kind::BusWithoutKeychain;
}

void TestKeychainSecureStore::withoutAKeychainSecretsLastThisRunOnly()
{
    if (!ChildTestRun::isChild()) {
        QFETCH(KeychainlessSession::Kind, kind);
        KeychainlessSession session(kind);
        QVERIFY2(session.error().isEmpty(), qPrintable(session.error()));
        const ChildTestRun::Result child = ChildTestRun::run(session.environment());
        QVERIFY2(child.passed, child.output.constData());
        return;
    }
    TempAppFolders folders;
    const QString key = uniqueKey(QStringLiteral("sourcePairingCode"));
    const QString secret = QStringLiteral("s3cret-%1").arg(QCoreApplication::applicationPid());
    // Said once in the log by each of the two stores below, whatever the number of operations.
    for (int store = 0; store < 2; ++store)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no keychain backend .* this run only")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("no keychain backend")));

    KeychainSecureStore store(QStringLiteral("VelmoraTest"));
    QVERIFY(!store.keepsSecretsForThisRunOnly());
    QCOMPARE(store.read(key), std::nullopt);
    QVERIFY(store.keepsSecretsForThisRunOnly());
    store.write(key, secret);
    QCOMPARE(store.read(key), std::optional<QString>(secret));
    store.remove(key);
    QCOMPARE(store.read(key), std::nullopt);
    store.write(key, secret);

    // A store made first by a write falls back too; what the first one holds is gone with it, as at a restart.
    KeychainSecureStore next(QStringLiteral("VelmoraTest"));
    next.write(uniqueKey(QStringLiteral("other")), secret);
    QVERIFY(next.keepsSecretsForThisRunOnly());
    QCOMPARE(next.read(key), std::nullopt);
    QVERIFY2(!filesHold(folders.home(), secret), "a secret reached a file");
}

void TestKeychainSecureStore::aKeychainThatFailsStillRaises()
{
    // A keychain service that is there but answers nothing useful (it owns the Secret Service's name on a private
    // bus and exports no object): its failures are errors, not a missing keychain.
    if (!ChildTestRun::isChild()) {
        KeychainlessSession session(KeychainlessSession::Kind::BusWithoutKeychain);
        QVERIFY2(session.error().isEmpty(), qPrintable(session.error()));
        QDBusConnection bus = QDBusConnection::connectToBus(session.busAddress(), QStringLiteral("secrets-stand-in"));
        auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("secrets-stand-in")); });
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));
        const ChildTestRun::Result child = ChildTestRun::run(session.environment());
        QVERIFY2(child.passed, child.output.constData());
        return;
    }
    KeychainSecureStore store(QStringLiteral("VelmoraTest"));
    const QString key = uniqueKey(QStringLiteral("sourcePairingCode"));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.read(key));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.write(key, QStringLiteral("code")));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.remove(key));
    QVERIFY(!store.keepsSecretsForThisRunOnly());
}

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "tst_keychain_secure_store.moc"
