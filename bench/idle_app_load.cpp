// What the app costs while nothing happens: its CPU (all its threads, in per cent of one core) at rest on the home
// screen, and on the viewer of a camera whose frames stopped (the camera station's process halted with SIGSTOP, its
// connection left open), each beside a Qt Quick window of one Rectangle (bare_quick_start) measured in the same run.
// Also the home while its decorative loops run (before they come to rest, 30 s after the last input) and the viewer
// while the camera is live (720p24 test source).
//
// Each program runs as a process of its own on a profile of its own; the figure is the process's user and system
// time over a stretch of wall time, read from /proc. The app is driven as a user would: a click on the saved camera
// through the XTest extension. Makes a veth pair for ICE (libnice skips loopback): run it as root inside
// `unshare --net`, in a D-Bus session with an unlocked keyring (the pairing code is a secret), on a display:
//   unshare --net -- dbus-run-session -- sh -c 'printf pw | gnome-keyring-daemon --unlock --components=secrets \
//       >/dev/null; ip link set lo up; xvfb-run -a taskset -c 2-7 build/bench/idle_app_load [runs [home|viewer]]'
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include "core/app_state.h"
#include "platform/keychain_secure_store.h"
#include "platform/preference_store.h"
#include "shared/widgets/decorative_motion.h"
#include "support/screen_clicks.h"
#include "support/temp_app_folders.h"

namespace {

constexpr int kMeasureMs = 10'000;
constexpr int kSettleMs = 3'000;
// Past the loops' rest time and the swing each one ends first (at most 4.4 s).
constexpr int kHomeRestMs = DecorativeMotion::kDefaultRestAfterMs + 6'000;
// The viewer's watchdog says "not live" by then, and the connection has stopped trying to get frames.
constexpr int kStoppedSettleMs = 8'000;
constexpr quint16 kCameraPort = 18827;

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // After the command's closing parenthesis: state is field 3, utime and stime fields 14 and 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

/// The process's CPU over the next `ms` of wall time, in per cent of one core.
double cpuPercentOver(const QProcess &process, int ms)
{
    const double before = cpuSeconds(process.processId());
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(ms);
    const double after = cpuSeconds(process.processId());
    return before < 0 || after < 0 ? -1 : 100.0 * (after - before) / (double(wall.elapsed()) / 1000.0);
}

bool waitForLine(QProcess &process, QByteArray &output, const char *line, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(line) && waited.elapsed() < timeoutMs) {
        process.waitForReadyRead(200);
        output += process.readAll();
    }
    return output.contains(line);
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished();
}

/// Starts `program` in this process's environment (the profile the current TempAppFolders names), saying when a
/// page is up, with no sound card needed.
void start(QProcess &process, const QString &program, const QStringList &arguments = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.features.info=true"));
    env.insert(QStringLiteral("VELMORA_AUDIO_SINK"), QStringLiteral("fakesink"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
}

/// Where the saved camera's row is on the home screen: right under the start panel's filled button, the first
/// row of the list.
std::optional<QPoint> savedCameraRow()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(0, 0, 420, 760);
        if (const std::optional<Block> button = topBlockOf(screen, QColor(0x006A60)))
            return QPoint(button->centre.x(), button->bottom + 60);
        QTest::qWait(200);
    }
    return std::nullopt;
}

/// The viewer's installation, as a user left it: past the onboarding and its first-time help, with the cameras
/// given saved. Written to the profile the current TempAppFolders names.
void prepareViewerProfile(const std::vector<StreamHistoryItem> &cameras)
{
    PreferenceStore prefs = PreferenceStore::open(PreferenceStore::defaultFilePath());
    KeychainSecureStore secure;
    AppState state(prefs, secure);
    state.load();
    state.completeOnboarding();
    state.markHomeCoachSeen();
    state.markReviewPromptShown();
    for (const StreamHistoryItem &camera : cameras)
        state.saveHistory(camera);
}

StreamHistoryItem savedCamera(const QString &streamId, const QString &code)
{
    return StreamHistoryItem({ .name = "Nursery", .streamId = streamId, .code = code,
        .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(kCameraPort),
        .serverHttp = QStringLiteral("http://127.0.0.1:%1").arg(kCameraPort),
        .lastConnected = Timestamp::fromMicrosecondsSinceEpoch(1'600'000'000'000'000, true),
        .connectionMethod = "local" });
}

double bareWindowPercent(const QString &program)
{
    TempAppFolders folders;
    QProcess bare;
    start(bare, program);
    QByteArray output;
    if (!waitForLine(bare, output, "first frame shown", 30000))
        return -1;
    QTest::qWait(kSettleMs);
    const double percent = cpuPercentOver(bare, kMeasureMs);
    stop(bare);
    return percent;
}

struct HomeFigures
{
    double lively = -1;
    double atRest = -1;
};

HomeFigures homePercent(const QString &velmora, const std::vector<StreamHistoryItem> &cameras)
{
    TempAppFolders folders;
    prepareViewerProfile(cameras);
    QProcess app;
    start(app, velmora);
    QByteArray output;
    HomeFigures figures;
    if (!waitForLine(app, output, "start-up page shown: HomeScreen", 60000))
        return figures;
    QElapsedTimer sinceHome;
    sinceHome.start();
    QTest::qWait(kSettleMs);
    figures.lively = cpuPercentOver(app, kMeasureMs);
    QTest::qWait(int(std::max<qint64>(0, kHomeRestMs - sinceHome.elapsed())));
    figures.atRest = cpuPercentOver(app, kMeasureMs);
    stop(app);
    return figures;
}

struct ViewerFigures
{
    double live = -1;
    double stopped = -1;
};

bool ip(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

ViewerFigures viewerPercent(const QString &velmora, const QString &camera)
{
    ViewerFigures figures;
    TempAppFolders cameraFolders;
    QString streamId;
    QString code;
    {
        PreferenceStore prefs = PreferenceStore::open(PreferenceStore::defaultFilePath());
        KeychainSecureStore secure;
        AppState state(prefs, secure);
        state.load();
        state.saveMonitorSettings(state.monitorSettings().copyWith({ .requireViewerApproval = false,
            .cloudStreaming = false, .localNetworkStreaming = true, .localNetworkPort = kCameraPort }));
        streamId = state.sourceStreamId();
        code = state.sourcePairingCode();
    }
    QProcess station;
    start(station, camera, { QStringLiteral("--test-source") });
    QByteArray stationOutput;
    if (!waitForLine(station, stationOutput, "LAN viewer link", 30000)) {
        std::fprintf(stderr, "the camera station did not start:\n%s\n", stationOutput.constData());
        return figures;
    }

    TempAppFolders viewerFolders;
    prepareViewerProfile({ savedCamera(streamId, code) });
    QProcess app;
    start(app, velmora);
    QByteArray output;
    const bool home = waitForLine(app, output, "start-up page shown: HomeScreen", 60000);
    if (home)
        QTest::qWait(2500); // the intro's 1.2 s and its fade: a click before lands on a page going away
    const std::optional<QPoint> row = home ? savedCameraRow() : std::nullopt;
    if (!row || !clickOnScreen(row->x(), row->y())
        || !waitForLine(app, output, "viewer shows the camera's picture", 60000)) {
        std::fprintf(stderr, "the viewer did not show the camera's picture (the screen: idle_app_load-viewer.png):\n%s\n",
                     output.constData());
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("idle_app_load-viewer.png"));
        stop(app);
        stop(station);
        return figures;
    }
    QTest::qWait(kSettleMs);
    figures.live = cpuPercentOver(app, kMeasureMs);
    ::kill(pid_t(station.processId()), SIGSTOP);
    QTest::qWait(kStoppedSettleMs);
    figures.stopped = cpuPercentOver(app, kMeasureMs);
    ::kill(pid_t(station.processId()), SIGCONT);
    stop(app);
    stop(station);
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The ratio only where the baseline is more than the measure's own grain (a clock tick over the stretch): a window
// that draws nothing costs about nothing, and a ratio to about nothing says nothing.
void printRow(const char *name, const std::vector<double> &values, double baseline)
{
    const double value = median(values);
    if (value < 0)
        return; // not measured in this run
    std::printf("%-44s %6.1f %% of a core (%.1f-%.1f), %+.1f points beside the one-Rectangle window", name, value,
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()),
                value - baseline);
    if (baseline >= 0.5)
        std::printf(", %.2f x", value / baseline);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    const QString bareQuick = QCoreApplication::applicationDirPath() + QStringLiteral("/bare_quick_start");

    ip({ "link", "del", "velmidle0" });
    if (!ip({ "link", "add", "velmidle0", "type", "veth", "peer", "name", "velmidle1" })
        || !ip({ "addr", "add", "10.231.9.1/24", "dev", "velmidle0" }) || !ip({ "link", "set", "velmidle0", "up" })
        || !ip({ "link", "set", "velmidle1", "up" })) {
        std::fprintf(stderr, "cannot make the veth pair (run as root inside unshare --net)\n");
        return 1;
    }
    auto removeLink = qScopeGuard([] { ip({ "link", "del", "velmidle0" }); });

    // A second argument "viewer" or "home" measures only that part (beside the one-Rectangle window).
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    std::vector<double> bare, emptyLively, emptyRest, savedLively, savedRest, live, stopped;
    for (int run = 0; run < runs; ++run) {
        bare.push_back(bareWindowPercent(bareQuick));
        const bool homeToo = only != QLatin1String("viewer");
        const HomeFigures empty = homeToo ? homePercent(bin + QStringLiteral("velmora"), {}) : HomeFigures {};
        emptyLively.push_back(empty.lively);
        emptyRest.push_back(empty.atRest);
        const HomeFigures saved = homeToo
            ? homePercent(bin + QStringLiteral("velmora"), { savedCamera("bench-camera", "123456") })
            : HomeFigures {};
        savedLively.push_back(saved.lively);
        savedRest.push_back(saved.atRest);
        const ViewerFigures viewer = only != QLatin1String("home")
            ? viewerPercent(bin + QStringLiteral("velmora"), bin + QStringLiteral("velmora-camera"))
            : ViewerFigures {};
        live.push_back(viewer.live);
        stopped.push_back(viewer.stopped);
        std::fprintf(stderr, "run %d: bare %.1f, home empty %.1f/%.1f, home saved %.1f/%.1f, viewer %.1f/%.1f\n", run,
                     bare.back(), empty.lively, empty.atRest, saved.lively, saved.atRest, viewer.live, viewer.stopped);
    }
    const double baseline = median(bare);
    std::printf("runs: %d, each figure over %d s\n", runs, kMeasureMs / 1000);
    std::printf("%-44s %6.1f %% of a core (%.1f-%.1f)\n", "one-Rectangle window", baseline,
                *std::min_element(bare.begin(), bare.end()), *std::max_element(bare.begin(), bare.end()));
    printRow("home at rest, no saved camera", emptyRest, baseline);
    printRow("home at rest, one saved camera", savedRest, baseline);
    printRow("home, loops running, no saved camera", emptyLively, baseline);
    printRow("home, loops running, one saved camera", savedLively, baseline);
    printRow("viewer, camera live (720p24)", live, baseline);
    printRow("viewer, camera stopped", stopped, baseline);
    return 0;
}
