// A second start of the app on a profile another instance holds: two processes, the test holding the profile as
// the first instance and the real app started as the second, in its own runtime folder (another login).
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/link_hand_over.h"
#include "platform/profile_lock.h"
#include "support/test_paths.h"

class TestSecondInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aSecondInstanceNeverWritesAHeldProfile();
    void aSecondInstanceHandsItsLinkToTheHolder();

private:
    QString configFolder() const { return _home.filePath(QStringLiteral(".config/Velmora")); }
    QString lockPath() const { return configFolder() + QStringLiteral("/profile.lock"); }
    void startSecondInstance(QProcess &app, const QStringList &arguments);
    QStringList profileEntries() const;

    QTemporaryDir _home;
    QTemporaryDir _runtime;
};

void TestSecondInstance::init()
{
    QVERIFY(_home.isValid() && _runtime.isValid());
    QVERIFY(QDir().mkpath(configFolder()));
    QFile::setPermissions(_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestSecondInstance::cleanup()
{
    QDir(configFolder()).removeRecursively();
}

QStringList TestSecondInstance::profileEntries() const
{
    return QDir(configFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void TestSecondInstance::startSecondInstance(QProcess &app, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), _home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), _home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), _home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), _home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    app.setProcessEnvironment(env);
    app.start(appProgramPath(), arguments);
    QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
}

// The second instance says the profile is in use and writes nothing: the preference file stays byte for byte and
// no other file appears in the profile.
void TestSecondInstance::aSecondInstanceNeverWritesAHeldProfile()
{
    const QString prefs = configFolder() + QStringLiteral("/preferences.json");
    const QByteArray stored = R"({"format":"velmora-preferences","version":1,"values":{"launchCount":4}})";
    {
        QFile file(prefs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    ProfileLock holder(lockPath());
    QVERIFY(holder.tryLock());
    const QStringList before = profileEntries();
    const QDateTime modified = QFileInfo(prefs).lastModified();

    QProcess app;
    startSecondInstance(app, {});
    QByteArray errors;
    QTRY_VERIFY((errors += app.readAllStandardError()).contains("already open for this user"));
    if (app.state() != QProcess::NotRunning) {
        app.kill(); // the notice waits for its OK
        app.waitForFinished();
    }
    QFile file(prefs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stored);
    QCOMPARE(QFileInfo(prefs).lastModified(), modified);
    QCOMPARE(profileEntries(), before);
}

void TestSecondInstance::aSecondInstanceHandsItsLinkToTheHolder()
{
    ProfileLock holder(lockPath());
    QVERIFY(holder.tryLock());
    LinkHandOver handOver;
    QVERIFY(handOver.listen(_home.filePath(QStringLiteral("holder-links"))));
    holder.publishHandOverPath(handOver.serverPath());
    QSignalSpy received(&handOver, &LinkHandOver::linkReceived);

    QProcess app;
    const QString link = QStringLiteral("https://example.invalid/watch/s1?code=c1");
    startSecondInstance(app, {link});
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toString(), link);
    // It may have ended while the wait above ran the event loop, and waitForFinished() is false for a process
    // that has already finished.
    QVERIFY(app.state() == QProcess::NotRunning || app.waitForFinished(30000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(!profileEntries().contains(QStringLiteral("preferences.json")));
}

QTEST_GUILESS_MAIN(TestSecondInstance)
#include "tst_second_instance.moc"
