// The headless camera station's console: a user sees its labels and failures, not the developers' debug lines,
// unless QT_LOGGING_RULES asks for them.
#include <QProcess>
#include <QtTest>

#include "support/temp_app_folders.h"
#include "support/test_paths.h"

class TestCameraStationConsole : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void debugLinesOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("debugShown");
        QTest::newRow("default") << QString() << false;
        QTest::newRow("asked for") << QStringLiteral("velmora.*.debug=true") << true;
    }

    void debugLinesOnlyWhenAsked()
    {
        QFETCH(QString, rules);
        QFETCH(bool, debugShown);
        TempAppFolders folders; // a fresh profile: the cloud route is on and its placeholder server unreachable
        QProcess camera;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        env.remove(QStringLiteral("VELMORA_API_BASE"));
        if (!rules.isEmpty())
            env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        camera.setProcessEnvironment(env);
        camera.start(cameraProgramPath(), {QStringLiteral("--test-source")});
        QVERIFY(camera.waitForStarted());

        // The allocation's failure is logged as a debug line before the label leaves "Starting".
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += camera.readAllStandardOutput()).contains("quality: ")
                                     && !out.endsWith("quality: Starting\n"),
                                 60000);
        camera.terminate();
        QVERIFY(camera.waitForFinished(20000));
        const QByteArray err = camera.readAllStandardError();
        QVERIFY2(err.contains("stream allocation failed") == debugShown, err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCameraStationConsole)
#include "tst_camera_station_console.moc"
