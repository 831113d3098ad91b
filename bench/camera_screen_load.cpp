// The camera screen's process cost: the whole screen (state, QML view with its preview, time overlay on) on the
// test sources at 720p24, first with no viewer (the baseline), then serving one browser viewer (headless Chromium
// on the LAN link). Prints the process CPU in % of one core and the resident memory for each, and the ratio.
//
// Starts a LAN server and the discovery beacon: run it only inside `unshare --net` (with `ip link set lo up`),
// under xvfb-run, with VELMORA_AUDIO_SINK=fakesink. A release build (VELMORA_BUILD_TYPE=Release) gives the
// meaningful figures.
#include <atomic>
#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "core/app_state.h"
#include "features/startup/app_shell.h"
#include "features/streaming/session/stream_screen_state.h"
#include "platform/media/media_runtime.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "services/local_network/local_lan_server_info.h"
#include "support/devtools_browser.h"
#include "support/temp_app_folders.h"

// A static QML module has to be referenced from the program, or the linker may drop it and `import
// Velmora.Features` below would not resolve.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

constexpr int kSampleMs = 20'000;
// Runs before each sample and stays out of its CPU figure. The frame count and the per-thread
// figures span both waits, so they divide by the sum, 24 s.
constexpr int kSettleMs = 4'000;

// User plus system time of the whole process since it started, so callers subtract two readings.
// An unreadable file gives 0.
double cpuSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold blanks) start after the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The list starts at the state, field 3 of the stat line, so index 11 is field 14 and index 12
    // is field 15. A missing field reads as 0.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble(); // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:   123904 kB" leaves "123904 kB" after the cut and trim; its first word divided
        // by 1024 gives 121 MB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

/// CPU seconds so far per thread name (threads of one name summed), from /proc/self/task.
QMap<QString, double> threadSeconds()
{
    QMap<QString, double> byName;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        // A thread can end between the listing and this open; it is skipped. Ended threads are no
        // longer listed, so their time leaves the sums.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // From the first '(' to the last ')', because a thread name may hold parentheses itself.
        const QString name = QString::fromUtf8(text.mid(text.indexOf('(') + 1, text.lastIndexOf(')') - text.indexOf('(') - 1));
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // The name is cut at its first digit or colon, so "queue0:src" and "queue12:src" add up
        // under "queue". With no such character, or with one at the very start, the whole name is
        // the key.
        byName[name.left(name.indexOf(QRegularExpression(QStringLiteral("[0-9:]"))) > 0
                    ? name.indexOf(QRegularExpression(QStringLiteral("[0-9:]"))) : name.size())]
            += (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    return byName;
}

struct Sample
{
    double cpuPercent = 0;
    double rssMegabytes = 0;
};

// CPU used between two readings over the wall time between them: 5 s of CPU in 20 s is 25 %.
// Several busy threads can take it past 100. The memory is a single reading at the end of the
// sample.
Sample measure()
{
    // qWait keeps the event loop running, so the screen goes on working while it is measured; a
    // plain sleep would block this thread's share of the work.
    QTest::qWait(kSettleMs);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(kSampleMs);
    const double cpu = cpuSeconds() - cpuBefore;
    // Divides by the time that really passed, since qWait can return later than asked.
    return { 100.0 * cpu / (double(clock.elapsed()) / 1000.0), residentMegabytes() };
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    MediaRuntime::requestTestSource(true);

    TempAppFolders folders;
    PreferenceStore prefs = PreferenceStore::open(folders.path(QStringLiteral("preferences.json")));
    MemorySecureStore secure;
    AppState state(prefs, secure);
    state.load();
    state.markStreamHelpSeen();
    // Nobody is here to approve the browser, so approval is off, and with cloud streaming off the
    // LAN server is the one way in.
    state.saveMonitorSettings(state.monitorSettings().copyWith({ .streamQuality = QStringLiteral("balanced"),
        .showQualityOverlay = false,
        .showTimeOverlay = true,
        .requireViewerApproval = false,
        .cloudStreaming = false,
        .localNetworkStreaming = true,
        .localNetworkPort = 18788 }));
    AppShell shell(state, { QStringLiteral("en-US") });
    AppShell::setInstance(&shell);

    StreamScreenState camera(state);
    camera.setLoopbackIce(true); // the browser viewer runs on this host
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                      "ApplicationWindow { id: w; visible: true; width: 1280; height: 800\n"
                      "  property StreamScreenState screenState\n"
                      "  StreamScreen { anchors.fill: parent; screenState: w.screenState } }",
        QUrl());
    // The state goes in as an initial property, so the bindings see it from their first
    // evaluation. The window is declared after the engine and the camera state, so an early return
    // destroys it before them.
    std::unique_ptr<QObject> window(
        component.createWithInitialProperties({ { "screenState", QVariant::fromValue(&camera) } }));
    if (!window) {
        std::fprintf(stderr, "The camera screen did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QSignalSpy started(&camera, &StreamScreenState::startFinished);
    camera.initState();
    // The signal alone is not taken as success: the LAN server's info must be there too, because
    // the viewer's link needs its port.
    if (!started.wait(20000) || !camera.lanServerInfo()) {
        std::fprintf(stderr, "The camera did not start: %s\n", qPrintable(camera.startError()));
        return 1;
    }

    // With Qt's threaded render loop frameSwapped comes from the render thread, and this lambda
    // has no context object to move it to the main one, hence the atomic.
    std::atomic<int> swaps { 0 };
    QObject::connect(qobject_cast<QQuickWindow *>(window.get()), &QQuickWindow::frameSwapped, [&swaps] { ++swaps; });
    const Sample idle = measure();
    // Counting began before the settling wait, so 576 swaps over 24 s are 24.0 frames a second.
    const double idleFps = swaps.load() / ((kSampleMs + kSettleMs) / 1000.0);

    // Started after the baseline sample. The browser's own processes stay out of the CPU and
    // memory figures, which come from /proc/self.
    DevToolsBrowser browser;
    // Lets the browser use loopback addresses for its peer connection, the counterpart of
    // setLoopbackIce(true) above.
    if (!browser.start({ QStringLiteral("--allow-loopback-in-peer-connection") })) {
        std::fprintf(stderr, "Chromium did not start: %s\n", qPrintable(browser.error()));
        return 1;
    }
    const QString link = QStringLiteral("http://127.0.0.1:%1/watch/%2?code=%3")
                             .arg(camera.lanServerInfo()->port())
                             .arg(camera.session()->streamId(), camera.session()->code());
    // videoWidth stays 0 until the video's dimensions are known, so the serving sample starts with
    // a viewer that really receives the stream.
    if (!browser.navigate(link)
        || !browser.waitUntil(QStringLiteral("document.getElementById('video').videoWidth > 0"), 20000)) {
        std::fprintf(stderr, "The browser viewer got no picture\n");
        return 1;
    }
    const QMap<QString, double> threadsBefore = threadSeconds();
    const Sample serving = measure();
    const QMap<QString, double> threadsAfter = threadSeconds();
    // The same viewer with the window hidden: what the view itself costs.
    window->setProperty("visible", false);
    const Sample hidden = measure();
    window->setProperty("visible", true);
    const auto width = browser.evaluate(QStringLiteral("document.getElementById('video').videoWidth"));
    // Read after the hidden-window sample, so the count covers both viewer samples and not the
    // serving one alone.
    const auto frames = browser.evaluate(
        QStringLiteral("document.getElementById('video').getVideoPlaybackQuality().totalVideoFrames"));

    std::printf("camera screen, 720p24, time overlay on, %d s samples\n", kSampleMs / 1000);
    std::printf("  no viewer:      CPU %5.1f %% of one core, RSS %6.1f MB, %.1f frames drawn a second\n",
        idle.cpuPercent, idle.rssMegabytes, idleFps);
    std::printf("  one viewer:     CPU %5.1f %% of one core, RSS %6.1f MB (viewer decodes %d px wide, %d frames)\n",
        serving.cpuPercent, serving.rssMegabytes, width.is_number() ? width.get<int>() : 0,
        frames.is_number() ? frames.get<int>() : 0);
    std::printf("  one viewer, by thread (%% of one core over the sample, the larger ones):");
    for (auto it = threadsAfter.cbegin(); it != threadsAfter.cend(); ++it) {
        // A name that was not there before counts from 0. For example, 1.2 s more CPU over the 24
        // s is 5 %; shares under 2 % are not printed.
        const double share = 100.0 * (it.value() - threadsBefore.value(it.key())) / ((kSampleMs + kSettleMs) / 1000.0);
        if (share >= 2)
            std::printf(" %s %.0f", qPrintable(it.key()), share);
    }
    std::printf("\n");
    std::printf("  one viewer, window hidden: CPU %5.1f %% of one core, RSS %6.1f MB\n", hidden.cpuPercent,
        hidden.rssMegabytes);
    std::printf("  ratio one viewer / no viewer: CPU %.2f, RSS %.2f\n",
        idle.cpuPercent > 0 ? serving.cpuPercent / idle.cpuPercent : 0.0,
        idle.rssMegabytes > 0 ? serving.rssMegabytes / idle.rssMegabytes : 0.0);
    // Only reported: the exit code is 0 whether or not the goals are met.
    std::printf("  goals: CPU under 35 %%, RSS under 250 MB: %s\n",
        serving.cpuPercent < 35 && serving.rssMegabytes < 250 ? "met" : "NOT met");
    // The QML items that use the camera state go first, then the state is shut down.
    window.reset();
    camera.dispose();
    return 0;
}
