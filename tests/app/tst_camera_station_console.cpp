// The headless camera station's console: a user sees what the camera screen shows (the stream id, the pairing
// code, each route's state and link) and its failures, not the developers' debug lines unless QT_LOGGING_RULES asks
// for them.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <QTcpServer>

#include "core/app_state.h"
#include "models/json_support.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/cloud_stand_in.h"
#include "support/temp_app_folders.h"
#include "support/test_paths.h"

namespace {

const QString kUuid = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

QString firstMatch(const QString &pattern, const QString &text)
{
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).captured(1);
}

// The profile's route switches as a parent would set them: the local network route on, on a port no other test's
// camera takes (tests run side by side in one network namespace).
bool turnOnTheLocalNetworkRoute()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any))
        return false;
    const int port = probe.serverPort();
    probe.close();
    PreferenceStore preferences = PreferenceStore::open(PreferenceStore::defaultFilePath());
    MemorySecureStore secrets;
    AppState state(preferences, secrets);
    state.load();
    state.saveMonitorSettings(
        state.monitorSettings().copyWith({ .localNetworkStreaming = true, .localNetworkPort = port }));
    return true;
}

} // namespace

class TestCameraStationConsole : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh profile: the cloud route on, the others off. The stand-in or nothing answers for the cloud; the last
    // row also has the local network route on.
    void aFreshCameraSaysHowToReachIt_data()
    {
        QTest::addColumn<bool>("standIn");
        QTest::addColumn<bool>("localNetwork");
        QTest::newRow("cloud stand-in") << true << false;
        QTest::newRow("no cloud server") << false << false;
        QTest::newRow("no cloud server, local network on") << false << true;
    }

    void aFreshCameraSaysHowToReachIt()
    {
        QFETCH(bool, standIn);
        QFETCH(bool, localNetwork);
        TempAppFolders folders;
        if (localNetwork)
            QVERIFY(turnOnTheLocalNetworkRoute());
        CloudStandIn cloud;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The debug lines are asked for so that the check below sees everything the log would hold.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.*.debug=true"));
        env.remove(QStringLiteral("VELMORA_API_BASE"));
        env.remove(QStringLiteral("VELMORA_RELAY_URL"));
        if (standIn) {
            QVERIFY(cloud.start());
            env.insert(QStringLiteral("VELMORA_API_BASE"), cloud.httpBase());
            env.insert(QStringLiteral("VELMORA_RELAY_URL"), cloud.relayUrl());
        }
        QProcess camera;
        camera.setProcessEnvironment(env);
        camera.start(cameraProgramPath(), {QStringLiteral("--test-source")});
        QVERIFY(camera.waitForStarted());
        QByteArray out;
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((out += camera.readAllStandardOutput()).contains("  Custom streaming server: "), 60000);
        camera.terminate();
        QVERIFY(camera.waitForFinished(20000));
        out += camera.readAllStandardOutput();
        err = camera.readAllStandardError();
        const QString text = QString::fromUtf8(out);

        // The stream id is the profile's own; the code is a fresh secret that only the terminal is told.
        const QString streamId = firstMatch(QStringLiteral("^Stream id: (%1)$").arg(kUuid), text);
        const QString code = firstMatch(QStringLiteral("^Pairing code: (%1)$").arg(kUuid), text);
        QVERIFY2(!streamId.isEmpty() && !code.isEmpty() && streamId != code, out.constData());
        QFile stored(folders.configHome() + QStringLiteral("/Velmora/preferences.json"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const Json values = parseJsonObject(stored.readAll()).at("values");
        QCOMPARE(QString::fromStdString(values.at("sourceStreamId").get<std::string>()), streamId);
        QVERIFY2(!err.contains(code.toUtf8()), err.constData());

        if (standIn) {
            const QString cloudLine = firstMatch(QStringLiteral("^  Cloud: (.*)$"), text);
            QVERIFY2(cloudLine.startsWith(QStringLiteral("on, server ") + cloud.httpBase() + QStringLiteral(", viewer link: ")),
                out.constData());
            QVERIFY2(cloudLine.contains(streamId) && cloudLine.contains(code), qPrintable(cloudLine));
            QVERIFY2(out.contains("quality: Ready\n") && !out.contains("quality: Local only"), out.constData());
        } else {
            QVERIFY2(out.contains("  Cloud: cannot start: Viewers away from this network cannot connect: the camera "
                                  "server could not be reached ("),
                out.constData());
            QVERIFY2(out.contains("quality: Local only\n"), out.constData());
        }
        if (localNetwork) {
            QVERIFY2(out.contains("\n      Viewers on this network can still watch over the local network route.\n"),
                out.constData());
            const QString lanLine = firstMatch(QStringLiteral("^  Local network: (.*)$"), text);
            QVERIFY2(lanLine.startsWith(QStringLiteral("on, LAN viewer link: http://")), out.constData());
            QVERIFY2(lanLine.contains(streamId) && lanLine.contains(code), qPrintable(lanLine));
        } else {
            QVERIFY2(out.contains("  Local network: off\n"), out.constData());
        }
        for (const char *route : {"  Direct connection: off\n", "  Custom streaming server: off"})
            QVERIFY2(out.contains(route), out.constData());
    }

    void helpListsTheOptionsAndTheEnvironmentWithoutADisplay()
    {
        QProcess camera;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        camera.setProcessEnvironment(env);
        camera.start(cameraProgramPath(), {QStringLiteral("--help")});
        QVERIFY(camera.waitForFinished(20000));
        QCOMPARE(camera.exitCode(), 0);
        const QByteArray out = camera.readAllStandardOutput();
        for (const char *named : {"--test-source", "VELMORA_API_BASE", "VELMORA_RELAY_URL", "VELMORA_TEST_MEDIA",
                 "QT_LOGGING_RULES"})
            QVERIFY2(out.contains(named), out.constData());
    }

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
