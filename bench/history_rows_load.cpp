// One rebuild of the event history screen's rows (totals, the day's tiles, the calendar's cells and the
// timeline's buckets) over 5000 alerts, the most the app keeps, all of one stream and role, 300 of them today.
// Prints the median of the rebuild and, as the baseline, the median of AppState::monitorEventHistoryFor alone
// (the read every rebuild starts with), with their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/app_state.h"
#include "features/monitor_history/monitor_event_history_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"

namespace {

constexpr int kEntries = AppState::kMonitorEventHistoryLimit;
constexpr int kToday = 300;

void fillStore(const QString &file, const QDateTime &now)
{
    PreferenceStore store = PreferenceStore::open(file);
    QStringList alerts;
    for (int i = 0; i < kEntries; ++i) {
        // Today's alerts every 2 minutes back from now, the rest spread over the 60 days before.
        const QDateTime at = i < kToday ? now.addSecs(-120 * i) : now.addDays(-1 - i % 60).addSecs(-37 * i);
        alerts.append(QStringLiteral(R"({"id":"a%1","streamId":"s1","role":"camera","type":"%2",)"
                                     R"("createdAt":"%3","score":0.71,"threshold":0.35,)"
                                     R"("childId":"c1","childName":"Ada","streamName":"Nursery"})")
                          .arg(i)
                          .arg(i % 3 ? QStringLiteral("sound") : QStringLiteral("motion"))
                          .arg(at.toString(Qt::ISODateWithMs)));
    }
    store.setStringList(QStringLiteral("monitorEventHistory"), alerts);
}

template<typename Fn>
double medianMs(int runs, Fn fn)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Late in the day, so today's 300 alerts all fall on it.
    const QDateTime now(QDate::currentDate(), QTime(23, 0));
    fillStore(dir.filePath(QStringLiteral("preferences.json")), now);
    PreferenceStore prefs = PreferenceStore::open(dir.filePath(QStringLiteral("preferences.json")));
    MemorySecureStore secure;
    AppState state(prefs, secure);
    state.load();

    MonitorEventHistoryState history;
    const Timestamp stamp = Timestamp::fromDateTime(now);
    history.setClock([stamp] { return stamp; });
    history.setStreamId(QStringLiteral("s1"));
    history.setRole(QStringLiteral("camera"));
    history.timeline()->setAvailableWidth(600);
    history.setPeriod(24);
    history.setAppState(&state);
    if (history.soundTotal() + history.motionTotal() != kEntries || history.dayTiles().size() != kToday) {
        std::fprintf(stderr, "unexpected rows: %d totals, %lld tiles\n", history.soundTotal() + history.motionTotal(),
            qsizetype(history.dayTiles().size()));
        return 1;
    }

    constexpr int kRuns = 41;
    qsizetype sink = 0;
    const double read = medianMs(kRuns, [&] { sink += state.monitorEventHistoryFor("s1", "camera").size(); });
    const double rebuild = medianMs(kRuns, [&] { history.rebuild(); });
    std::printf("event history rows for %d alerts (%d today): rebuild %.2f ms, monitorEventHistoryFor %.3f ms, "
                "ratio %.1f\n",
        kEntries, kToday, rebuild, read, rebuild / read);
    return sink > 0 ? 0 : 1;
}
