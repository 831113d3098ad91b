// All chart series, slots and period totals of the tracker's overview over 2,000 entries of one child spread over
// the last year, for each period, in both unit modes. Prints the median of one overview rebuild (every series of
// the six pages, the tiles and the type chart: what each change of the tracker screen costs) and, as the baseline,
// the median of AppState::trackerEntriesForChild alone (the read every rebuild starts with), with their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/app_state.h"
#include "features/tracker/tracker_overview_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"

namespace {

constexpr int kEntries = 2000;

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

// Written to the store as a restart would read them: adding 2,000 entries one by one rewrites the file each time.
void fill(PreferenceStore &prefs, const QString &child, const QDateTime &now)
{
    QStringList stored;
    const QStringList types { "feeding", "sleep", "diaper", "medicine", "note", "growth", "temperature" };
    for (int i = 0; i < kEntries; ++i) {
        BabyTrackerEntry::Fields fields;
        fields.id = QStringLiteral("e%1").arg(i);
        fields.childId = child;
        fields.type = types[i % types.size()];
        fields.createdAt = Timestamp::fromDateTime(now.addSecs(-qint64(i) * 15'700));
        fields.milkMl = 60 + i % 90;
        fields.diaperWet = i % 2 == 0;
        fields.diaperDirty = i % 3 == 0;
        fields.weightKg = 3.2 + i * 0.001;
        fields.heightCm = 50 + i * 0.01;
        fields.temperatureC = 36.4 + (i % 10) * 0.1;
        stored.append(dumpJson(BabyTrackerEntry(fields).toJson()));
    }
    prefs.setStringList(QStringLiteral("trackerEntries"), stored);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    PreferenceStore prefs = PreferenceStore::open(dir.filePath(QStringLiteral("preferences.json")));
    MemorySecureStore secure;
    const QDateTime now = QDateTime::currentDateTime();
    QString child;
    {
        AppState first(prefs, secure);
        first.load();
        first.addChild(QStringLiteral("Ada")); // stored, so that the restart below has the same child
        child = first.children().last().id();
        first.selectChild(child);
    }
    fill(prefs, child, now);
    AppState state(prefs, secure);
    state.load();
    if (state.trackerEntriesForChild(child).size() != kEntries) {
        std::fprintf(stderr, "unexpected entries: %lld\n", qsizetype(state.trackerEntriesForChild(child).size()));
        return 1;
    }

    bool us = false;
    TrackerOverviewState overview([&] {
        return TrackerOverviewInputs { state.trackerEntriesForChild(child), us, AppLocalizations(QStringLiteral("en")),
            now };
    });

    constexpr int kRuns = 41;
    qsizetype sink = 0;
    const double read = medianMs(kRuns, [&] { sink += state.trackerEntriesForChild(child).size(); });
    std::printf("tracker overview over %d entries; trackerEntriesForChild %.3f ms\n", kEntries, read);
    for (const QString &period : { "24h", "week", "month", "year" }) {
        overview.setSelectedPeriod(period);
        for (bool mode : { false, true }) {
            us = mode;
            const double rebuild = medianMs(kRuns, [&] { overview.rebuild(); });
            sink += overview.pages().size();
            std::printf("  %-5s %-6s rebuild %.2f ms, ratio %.1f\n", qPrintable(period), mode ? "us" : "metric",
                rebuild, rebuild / read);
        }
    }
    return sink > 0 ? 0 : 1;
}
