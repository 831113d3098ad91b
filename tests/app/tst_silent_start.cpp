// The programs a user starts print no QML warning on their console: the app up to its first page after the intro
// (the onboarding on a first start, the home hub later), and the headless camera station up to its first label.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/preference_store.h"
#include "support/qml_warnings.h"
#include "support/temp_app_folders.h"
#include "support/window_frames.h"
#include "support/test_paths.h"

namespace {

QProcessEnvironment programEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    printMessageTypes(env);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.features.info=true"));
    // A runtime folder of its own: another app running in this session would otherwise take the start over.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.remove(QStringLiteral("VELMORA_API_BASE"));
    return env;
}

} // namespace

class TestSilentStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        _runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(QFile::setPermissions(_runtime->path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    void appStartsWithoutQmlWarnings_data()
    {
        QTest::addColumn<bool>("returning");
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("first start") << false << QByteArray("OnboardingScreen");
        QTest::newRow("later start") << true << QByteArray("HomeScreen");
    }

    void appStartsWithoutQmlWarnings()
    {
        QFETCH(bool, returning);
        QFETCH(QByteArray, page);
        TempAppFolders folders;
        if (returning) {
            PreferenceStore preferences = PreferenceStore::open(PreferenceStore::defaultFilePath());
            preferences.setBool(QStringLiteral("onboardingSeen"), true);
            preferences.setInt(QStringLiteral("homeCoachVersionSeen"), 2);
            preferences.setBool(QStringLiteral("reviewPromptShown"), true);
        }
        QProcess app;
        app.setProcessEnvironment(programEnvironment(_runtime->path()));
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(appProgramPath(), {});
        QVERIFY(app.waitForStarted());

        QByteArray console;
        QTRY_VERIFY_WITH_TIMEOUT((console += app.readAll()).contains("start-up page shown: " + page), kUiWaitMs * 2);
        app.terminate();
        QVERIFY(app.waitForFinished(kUiWaitMs));
        console += app.readAll();
        const QStringList warnings = qmlWarnings(console);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void cameraEntryStartsWithoutQmlWarnings()
    {
        TempAppFolders folders;
        QProcess camera;
        camera.setProcessEnvironment(programEnvironment(_runtime->path()));
        camera.start(cameraProgramPath(), { QStringLiteral("--test-source") });
        QVERIFY(camera.waitForStarted());

        // Its first label past "Starting" comes once the station is up (the cloud route fails on its own).
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += camera.readAllStandardOutput()).contains("quality: ")
                                     && !out.endsWith("quality: Starting\n"),
                                 kUiWaitMs * 2);
        camera.terminate();
        QVERIFY(camera.waitForFinished(kUiWaitMs));
        const QStringList warnings = qmlWarnings(out + camera.readAllStandardError());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

private:
    std::unique_ptr<QTemporaryDir> _runtime;
};

QTEST_GUILESS_MAIN(TestSilentStart)
#include "tst_silent_start.moc"
