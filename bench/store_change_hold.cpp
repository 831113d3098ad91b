// One change (a new tracker entry) on a store of 50,000 tracker entries: how long the call holds the UI thread,
// against the same change on a store of 111 entries (two children's first weeks), and how long until the change is
// in the file. Median of 15 changes each, on a loaded state as the app holds it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/app_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    // The clock is monotonic, so a system time change cannot distort a span; the double keeps
    // fractions, so 1,500 microseconds give 1.5.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void fillStore(const QString &file, int entries)
{
    PreferenceStore store = PreferenceStore::open(file);
    QStringList tracker;
    tracker.reserve(entries);
    for (int i = 0; i < entries; ++i) {
        // The day stays within 01 to 28, so every date exists in February. Entry 61, for example,
        // gets id t61, day 61 % 28 + 1 = 06 and minute 61 % 60 = 01.
        tracker.append(QStringLiteral(R"({"id":"t%1","childId":"c1","type":"feeding","createdAt":"2025-02-%2T08:%3:00.000",)"
                                      R"("note":"bottle before the nap, she drank well","imagePaths":[],)"
                                      R"("feedingType":"milk","milkMl":120.0,"diaperWet":false,"diaperDirty":false})")
                           .arg(i)
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                           .arg(i % 60, 2, 10, QLatin1Char('0')));
    }
    store.setStringList(QStringLiteral("children"), {QStringLiteral(R"({"id":"c1","name":"Ada"})")});
    store.setStringList(QStringLiteral("trackerEntries"), tracker);
    store.setBool(QStringLiteral("onboardingSeen"), true);
}

struct Figures
{
    // Both times run from the same start, so storedMs includes holdMs; each is a median of its own
    // and may come from a different change.
    double holdMs;
    double storedMs;
    qint64 fileBytes;
};

double median(std::vector<double> values)
{
    // Sorts its own copy, so the caller's order stays. The list must not be empty; of 15 values it
    // returns the one at index 7.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures measure(int entries)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.json"));
    fillStore(file, entries);
    PreferenceStore store = PreferenceStore::open(file);
    MemorySecureStore secure;
    AppState state(store, secure);
    state.load();
    // Writes still pending from loading end here, before the first change is timed.
    state.waitForStoredWrites();
    std::vector<double> holds, stored;
    for (int i = 0; i < 15; ++i) {
        BabyTrackerEntry::Fields entry;
        entry.type = QStringLiteral("note");
        entry.note = QStringLiteral("change %1").arg(i);
        entry.createdAt = Timestamp::now();
        // The entry is built before the clock starts, so only the call itself counts as hold.
        const auto start = Clock::now();
        state.addTrackerEntry(entry);
        holds.push_back(msSince(start));
        // Waiting in every round also keeps one change's write from running into the next change's
        // hold.
        state.waitForStoredWrites();
        stored.push_back(msSince(start));
    }
    return {median(holds), median(stored), QFile(file).size()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Figures small = measure(111);
    const Figures large = measure(50000);
    std::printf("one change, 111 entries (%.1f MB):    UI thread held %.2f ms, stored after %.2f ms\n",
                small.fileBytes / 1e6, small.holdMs, small.storedMs);
    std::printf("one change, 50,000 entries (%.1f MB): UI thread held %.2f ms, stored after %.2f ms\n",
                large.fileBytes / 1e6, large.holdMs, large.storedMs);
    // The store grows about 450-fold between the two runs, so a ratio near 1 means that the hold
    // hardly depends on its size.
    std::printf("hold 50,000 / 111 entries: %.1f\n", large.holdMs / small.holdMs);
    return 0;
}
