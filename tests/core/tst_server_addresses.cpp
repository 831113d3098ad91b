// Which server addresses are in force for a run, and what the store keeps of them: an address in the environment
// wins for that run and is never written over the stored one.
#include <QFile>
#include <QtTest>

#include "core/app_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"

namespace {

// The stored entries as the file holds them: what a run under the environment must leave as they are.
const QByteArray kStoredHttp = R"("serverHttp":"https://saved.example.org")";
const QByteArray kStoredWs = R"("serverWs":"wss://saved.example.org/ws")";
// These are the same two addresses as in the raw JSON fragments above, so the pairs must be edited
// together.
const QString kSavedHttp = QStringLiteral("https://saved.example.org");
const QString kSavedWs = QStringLiteral("wss://saved.example.org/ws");
// Differ from the saved pair, so each comparison shows which source an address came from.
const QString kRunHttp = QStringLiteral("http://192.0.2.7:8790");
const QString kRunWs = QStringLiteral("ws://192.0.2.7:8790/ws");

// Gives empty bytes when the file cannot be opened, so a later contains() check fails instead of
// passing by accident.
QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An empty value removes the variable rather than setting it to nothing. Two blanks are not empty,
// so that row really does put a blank value into the environment.
void setVariable(const char *name, const QString &value)
{
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

} // namespace

class TestServerAddresses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test and each data row, even one that stopped at a failed
    // check. The environment belongs to the whole process, so a variable left set would leak into
    // the next row.
    void cleanup()
    {
        qunsetenv("VELMORA_API_BASE");
        qunsetenv("VELMORA_RELAY_URL");
    }

    void theEnvironmentWinsForTheRunAndTheStoreKeepsItsOwn_data()
    {
        QTest::addColumn<QString>("environmentHttp");
        QTest::addColumn<QString>("environmentWs");
        QTest::newRow("both named") << kRunHttp << kRunWs;
        QTest::newRow("only the API server named") << kRunHttp << QString();
        QTest::newRow("only the relay named") << QString() << kRunWs;
        QTest::newRow("blank is not named") << QStringLiteral("  ") << QString();
    }

    void theEnvironmentWinsForTheRunAndTheStoreKeepsItsOwn()
    {
        QFETCH(QString, environmentHttp);
        QFETCH(QString, environmentWs);
        TempAppFolders folders;
        const QString path = folders.path(QStringLiteral("prefs.json"));
        {
            // The inner scope closes the file, so the text is on disk before the store opens the
            // same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"format":"velmora-preferences","version":1,"values":{)" + kStoredHttp + ',' + kStoredWs
                + R"(,"launchCount":3}})");
        }
        setVariable("VELMORA_API_BASE", environmentHttp);
        setVariable("VELMORA_RELAY_URL", environmentWs);
        // A value of blanks alone counts as not named: the last row sets "  ", httpNamed is false
        // and the saved address is expected.
        const bool httpNamed = !environmentHttp.trimmed().isEmpty();
        const bool wsNamed = !environmentWs.trimmed().isEmpty();

        MemorySecureStore secrets;
        {
            PreferenceStore preferences = PreferenceStore::open(path);
            QStringList written;
            // Set before load(), so that the writes load() makes are recorded as well.
            preferences.setWriteObserver([&](const QString &key) { written.append(key); });
            AppState state(preferences, secrets);
            state.load();
            QCOMPARE(state.serverHttp(), httpNamed ? environmentHttp : kSavedHttp);
            QCOMPARE(state.serverWs(), wsNamed ? environmentWs : kSavedWs);
            // Shows that load() wrote something and the observer saw it; otherwise the absence of
            // an address key below would prove nothing.
            QVERIFY2(written.contains(QStringLiteral("launchCount")), qPrintable(written.join(u' ')));
            // load() writes an address back exactly when the environment does not name it. With
            // only the API server named, serverHttp must be missing from the list and serverWs
            // present.
            QCOMPARE(written.contains(QStringLiteral("serverHttp")), !httpNamed);
            QCOMPARE(written.contains(QStringLiteral("serverWs")), !wsNamed);

            // An unrelated change rewrites the file; the stored addresses come through it as they were.
            state.setDeviceDisplayName(QStringLiteral("Nursery laptop"));
            // Read while the store is still open, so the change must have reached the disk by now.
            const QByteArray text = fileText(path);
            QVERIFY(text.contains("Nursery laptop"));
            if (httpNamed)
                QVERIFY2(text.contains(kStoredHttp), text.constData());
            if (wsNamed)
                QVERIFY2(text.contains(kStoredWs), text.constData());
        }

        // The next run without the variables is back on the stored servers.
        cleanup();
        PreferenceStore preferences = PreferenceStore::open(path);
        AppState state(preferences, secrets);
        state.load();
        QCOMPARE(state.serverHttp(), kSavedHttp);
        QCOMPARE(state.serverWs(), kSavedWs);
    }

    void aFreshProfileUnderTheEnvironmentStoresNoAddress()
    {
        TempAppFolders folders;
        qputenv("VELMORA_API_BASE", kRunHttp.toUtf8());
        qputenv("VELMORA_RELAY_URL", kRunWs.toUtf8());
        PreferenceStore preferences = PreferenceStore::open(folders.path(QStringLiteral("prefs.json")));
        MemorySecureStore secrets;
        AppState state(preferences, secrets);
        state.load();
        QCOMPARE(state.serverHttp(), kRunHttp);
        // The key must be absent altogether; an empty string stored under it would fail here.
        QCOMPARE(preferences.getString(QStringLiteral("serverHttp")), std::nullopt);
        QCOMPARE(preferences.getString(QStringLiteral("serverWs")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestServerAddresses)
#include "tst_server_addresses.moc"
