#include <QDirIterator>
#include <QProcess>
#include <QtTest>

#include "platform/keychain_secure_store.h"
#include "platform/preference_store.h"
#include "platform/store_error.h"
#include "support/temp_app_folders.h"

// Runs against the real Secret Service: scripts/test.sh starts a D-Bus session with an unlocked gnome-keyring
// and sets VELMORA_TEST_KEYRING. Outside it the test is skipped rather than run against the memory fallback.
class TestKeychainSecureStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void roundTripsThroughTheKeyring();
    void secretsNeverReachTheFileSystem();

private:
    QString uniqueKey(const QString &name) const;
};

void TestKeychainSecureStore::init()
{
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_KEYRING"))
        QSKIP("needs the suite's keyring (run through scripts/test.sh)");
}

QString TestKeychainSecureStore::uniqueKey(const QString &name) const
{
    return QStringLiteral("%1:%2").arg(name).arg(QCoreApplication::applicationPid());
}

void TestKeychainSecureStore::roundTripsThroughTheKeyring()
{
    KeychainSecureStore store(QStringLiteral("VelmoraTest"));
    const QString key = uniqueKey(QStringLiteral("historyCode"));
    QCOMPARE(store.read(key), std::nullopt);

    store.write(key, QStringLiteral("code-Ä-1"));
    QVERIFY(!store.usesMemoryFallback());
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

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "tst_keychain_secure_store.moc"
