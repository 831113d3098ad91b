// The app as the desktop ends it: SIGTERM (a logout or shutdown), SIGINT (Ctrl-C) and SIGHUP (its terminal closed)
// quit it as closing its window does. Text typed into a settings field a moment before is stored, the profile lock
// is gone and the app ends normally. The camera entry ends normally on each of them too.
//
// The app runs on an X display of this test's own (its own Xvfb): the clicks and keys (xdotool) reach the app and
// nothing else, and the clipboard (xclip) tells when the app has taken them.
#include <csignal>
#include <cstdio>

#include <cstdlib>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include "platform/preference_store.h"
#include "support/temp_app_folders.h"
#include "support/test_paths.h"

namespace {

// Where the app's default 420 x 760 window, placed at the screen's corner, has what the test touches.
constexpr int kSettingsButton[] = { 391, 31 };
constexpr int kConnectionsTab[] = { 250, 80 };
constexpr int kHotspotNameField[] = { 180, 432 };

pid_t ownDisplayServer = 0;

/// Starts an Xvfb of this test's own and makes it the display of this process and of what it starts. The server
/// ends with this process, however it ends.
bool startDisplayServer()
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    ownDisplayServer = ::fork();
    if (ownDisplayServer == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(ready[0]);
        const QByteArray fd = QByteArray::number(ready[1]);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDERR_FILENO);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "640x900x24", "-nolisten", "tcp",
            static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char number[16] = {};
    const ssize_t length = ownDisplayServer > 0 ? ::read(ready[0], number, sizeof number - 1) : -1;
    ::close(ready[0]);
    if (length <= 0)
        return false;
    qputenv("DISPLAY", QByteArray(":") + QByteArray(number, int(length)).trimmed());
    qunsetenv("XAUTHORITY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Said to be ready; a client must be able to connect too (a display number a dead server left behind can be
    // handed out while its socket is not this server's).
    return std::system("xdotool getmouselocation >/dev/null 2>&1") == 0;
}

void stopOwnDisplay();

bool startOwnDisplay()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startDisplayServer())
            return true;
        stopOwnDisplay();
    }
    return false;
}

void stopOwnDisplay()
{
    if (ownDisplayServer > 0) {
        ::kill(ownDisplayServer, SIGTERM);
        ::waitpid(ownDisplayServer, nullptr, 0);
    }
    ownDisplayServer = 0;
}

bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

/// The display's clipboard as another program reads it (Qt's own clipboard of a program without windows kept the
/// first answer it had).
QString clipboardText()
{
    QProcess reader;
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.start(
        QStringLiteral("xclip"), { QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard") });
    return reader.waitForFinished(10000) ? QString::fromUtf8(reader.readAllStandardOutput()) : QString();
}

nlohmann::json storedMonitorSettings(const QString &preferences)
{
    QFile file(preferences);
    if (!file.open(QIODevice::ReadOnly))
        return nlohmann::json::object();
    const auto document = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!document.is_object() || !document.contains("values") || !document["values"].contains("monitorSettings")
        || !document["values"]["monitorSettings"].is_string())
        return nlohmann::json::object();
    const auto settings
        = nlohmann::json::parse(document["values"]["monitorSettings"].get<std::string>(), nullptr, false);
    return settings.is_object() ? settings : nlohmann::json::object();
}

QString storedHotspotName(const QString &preferences)
{
    const nlohmann::json settings = storedMonitorSettings(preferences);
    return settings.contains("directConnectionSsid") && settings["directConnectionSsid"].is_string()
        ? QString::fromStdString(settings["directConnectionSsid"].get<std::string>())
        : QString();
}

} // namespace

class TestAppQuitSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theAppQuitsAsItsWindowClosing_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void theAppQuitsAsItsWindowClosing()
    {
        QFETCH(int, signalNumber);
        TempAppFolders folders;
        const QString config = folders.path(QStringLiteral(".config/Velmora"));
        const QString preferences = QDir(config).filePath(QStringLiteral("preferences.json"));
        {
            // A user past the first-run help: the home screen comes right after the intro.
            PreferenceStore store = PreferenceStore::open(preferences);
            store.setBool(QStringLiteral("onboardingSeen"), true);
            store.setBool(QStringLiteral("homeCoachSeen"), true);
            store.setInt(QStringLiteral("homeCoachVersionSeen"), 2);
        }
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(
            runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(appProgramPath());
        QVERIFY(app.waitForStarted());
        const QString lock = QDir(config).filePath(QStringLiteral("profile.lock"));
        QTRY_VERIFY(QFileInfo::exists(lock));
        QTRY_VERIFY(!storedHotspotName(preferences).isEmpty());
        const QString before = storedHotspotName(preferences);

        // Settings, Connections, the hotspot name field: tried again until the field's own text is copied, which
        // says that the field has the keyboard (the intro may still take the first clicks).
        auto reachTheField = [&] {
            xdotool({ "mousemove", QString::number(kSettingsButton[0]), QString::number(kSettingsButton[1]), "click",
                "1" });
            xdotool({ "mousemove", QString::number(kConnectionsTab[0]), QString::number(kConnectionsTab[1]), "click",
                "1" });
            xdotool({ "mousemove", QString::number(kHotspotNameField[0]), QString::number(kHotspotNameField[1]),
                "click", "1" });
            xdotool({ "key", "ctrl+a", "ctrl+c" });
            return clipboardText() == before;
        };
        QTRY_VERIFY_WITH_TIMEOUT(reachTheField(), 60000);

        // A new name typed, and the signal as soon as the app has taken the last key (it copies what it holds):
        // usually well inside the pause after which typing is stored by itself.
        const QString typed = QStringLiteral("Nursery-%1").arg(signalNumber);
        QVERIFY(xdotool({ "key", "ctrl+a" }));
        QVERIFY(xdotool({ "type", "--delay", "5", typed }));
        QVERIFY(xdotool({ "key", "ctrl+a", "ctrl+c" }));
        QTRY_COMPARE(clipboardText(), typed);
        QCOMPARE(::kill(pid_t(app.processId()), signalNumber), 0);

        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(lock));
        QCOMPARE(storedHotspotName(preferences), typed);
    }

    void theCameraEntryEndsNormally_data() { theAppQuitsAsItsWindowClosing_data(); }
    void theCameraEntryEndsNormally()
    {
        QFETCH(int, signalNumber);
        TempAppFolders folders;
        QProcess camera;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_API_BASE"), QStringLiteral("http://127.0.0.1:9"));
        env.insert(QStringLiteral("VELMORA_RELAY_URL"), QStringLiteral("ws://127.0.0.1:9/ws"));
        camera.setProcessEnvironment(env);
        camera.start(cameraProgramPath(), { QStringLiteral("--test-source") });
        QVERIFY(camera.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += camera.readAllStandardOutput()).contains("quality: "), 60000);
        QCOMPARE(::kill(pid_t(camera.processId()), signalNumber), 0);
        QVERIFY(camera.waitForFinished(30000));
        QCOMPARE(camera.exitStatus(), QProcess::NormalExit);
        QCOMPARE(camera.exitCode(), 0);
    }
};

int main(int argc, char *argv[])
{
    if (!startOwnDisplay()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        TestAppQuitSignals test;
        result = QTest::qExec(&test, argc, argv);
    }
    stopOwnDisplay();
    return result;
}

#include "tst_app_quit_signals.moc"
