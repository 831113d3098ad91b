// AppState::load() on a large store: 5000 alert entries, 2000 tracker entries and 50 saved cameras.
// Prints the median of the load (store opening included) and, as the baseline, the median of opening the store
// alone, with their ratio. The secure store is the in-memory one, so the numbers show our own work, not D-Bus.
// Each measurement runs in a process of its own, as the app's start does: loads repeated in one process would
// reuse the memory the previous one freed, which no start has.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "core/app_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"

namespace {

void fillStore(const QString &file)
{
    PreferenceStore store = PreferenceStore::open(file);
    QStringList alerts, tracker, history;
    for (int i = 0; i < 5000; ++i) {
        alerts.append(QStringLiteral(R"({"id":"a%1","streamId":"s%2","role":"camera","type":"sound",)"
                                     R"("createdAt":"2025-01-%3T10:%4:00.000","score":0.71,"threshold":0.35,)"
                                     R"("childId":"c1","childName":"Ada","streamName":"Nursery"})")
                          .arg(i).arg(i % 3).arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
    }
    for (int i = 0; i < 2000; ++i) {
        tracker.append(QStringLiteral(R"({"id":"t%1","childId":"c1","type":"feeding","createdAt":"2025-02-%2T08:00:00.000",)"
                                      R"("note":"bottle","feedingType":"milk","milkMl":120.0})")
                           .arg(i).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    }
    for (int i = 0; i < 50; ++i) {
        history.append(QStringLiteral(R"({"name":"Camera %1","streamId":"stream-%1","code":"","serverWs":"wss://r/ws",)"
                                      R"("serverHttp":"https://r","lastConnected":"2025-03-01T09:00:00.000"})").arg(i));
    }
    store.setStringList(QStringLiteral("monitorEventHistory"), alerts);
    store.setStringList(QStringLiteral("trackerEntries"), tracker);
    store.setStringList(QStringLiteral("history"), history);
    store.setString(QStringLiteral("routingRegion"), QStringLiteral("western_europe"));
}

constexpr int kRuns = 15;

// One measurement in this process: "open" or "load" of the store at `file`, in milliseconds.
double measureOnce(const QString &what, const QString &file)
{
    MemorySecureStore secure;
    const auto start = std::chrono::steady_clock::now();
    if (what == QLatin1String("open")) {
        PreferenceStore::open(file);
    } else {
        PreferenceStore store = PreferenceStore::open(file);
        AppState state(store, secure);
        state.load();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median of kRuns measurements, each in a new process of this program.
double medianMs(const QString &what, const QString &file)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {what, file});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            std::fprintf(stderr, "the %s run failed\n", qPrintable(what));
            std::exit(1);
        }
        times.push_back(child.readAllStandardOutput().trimmed().toDouble());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3) {
        std::printf("%.3f\n", measureOnce(args.at(1), args.at(2)));
        return 0;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.json"));
    fillStore(file);

    const double openMs = medianMs(QStringLiteral("open"), file);
    const double loadMs = medianMs(QStringLiteral("load"), file);
    std::printf("store open median: %.1f ms\nload median:       %.1f ms\nload / open:       %.2f\n", openMs, loadMs,
                loadMs / openMs);
    return 0;
}
