// Typing into a settings text field on a large store (151,652 tracker entries, about 50 MB), as a parent types a
// 40-character playback address at 20 ms a key:
//  - the store writes of the settings key, and the time from the last key to the moment the store holds the whole
//    text, for the field as it saves now (once typing pauses, or when it is left) beside saving every keystroke
//    (the earlier behaviour);
//  - the UI thread's longest stall while one settings change is stored on that store.
// Keys arrive on the wall clock, as a window system delivers them: a key that comes while a write blocks the UI
// thread waits for it, as it would in the app. The secure store is the in-memory one (no keychain round trips).
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "core/app_state.h"
#include "features/settings/connections_settings_state.h"
#include "features/settings/settings_context.h"
#include "features/settings/settings_working_copy.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"

namespace {

constexpr int kEntries = 151652;
constexpr int kKeys = 40;
constexpr int kKeyIntervalMs = 20;
const QString kTyped = QStringLiteral("https://media.example.org/live/nursery-1");

void fillStore(const QString &file)
{
    PreferenceStore store = PreferenceStore::open(file);
    QStringList tracker;
    tracker.reserve(kEntries);
    const QString note(120, QLatin1Char('n'));
    for (int i = 0; i < kEntries; ++i) {
        tracker.append(QStringLiteral(R"({"id":"t%1","childId":"c1","type":"feeding","createdAt":"2025-02-%2T08:00:00.000",)"
                                      R"("note":"%3","imagePaths":[],"feedingType":"milk","milkMl":120.0,)"
                                      R"("diaperWet":false,"diaperDirty":false})")
                           .arg(i).arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(note));
    }
    store.setStringList(QStringLiteral("trackerEntries"), tracker);
    store.setString(QStringLiteral("routingRegion"), QStringLiteral("western_europe"));
}

struct Page
{
    explicit Page(AppState &state)
    {
        context.setAppState(&state);
    }
    SettingsContext context;
    SettingsWorkingCopy copy{context};
    ConnectionsSettingsState connections{copy};
};

struct TypingResult
{
    int writes = 0;
    double lastKeyToStoredMs = 0;
};

// Types the address into the playback field, one key per 20 ms of wall time; `everyKey` saves each keystroke.
TypingResult type(PreferenceStore &store, AppState &state, bool everyKey)
{
    Page page(state);
    TypingResult result;
    QElapsedTimer clock;
    bool stored = false;
    qint64 storedAt = 0;
    store.setWriteObserver([&](const QString &key) {
        if (key != QLatin1String("monitorSettings"))
            return;
        ++result.writes;
        if (!stored && state.monitorSettings().customStreamingPlaybackUrl() == kTyped) {
            stored = true;
            storedAt = clock.elapsed();
        }
    });
    int typed = 0;
    QTimer keys;
    keys.setInterval(1);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        // Each key whose time has come is handled on its own, as each key event is.
        while (typed < kKeys && clock.elapsed() >= qint64(typed) * kKeyIntervalMs) {
            ++typed;
            const QString text = kTyped.left(typed);
            if (everyKey)
                page.copy.edit({.customStreamingPlaybackUrl = text});
            else
                page.connections.typePlaybackUrl(text);
        }
        if (typed == kKeys && stored)
            QCoreApplication::quit();
    });
    clock.start();
    keys.start();
    QCoreApplication::exec();
    store.setWriteObserver({});
    result.lastKeyToStoredMs = double(storedAt - qint64(kKeys - 1) * kKeyIntervalMs);
    return result;
}

// The longest gap between the ticks of a 1 ms timer (a frame is due every 16 ms) while one change is stored.
double longestStallMs(AppState &state, int round)
{
    Page page(state);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    QTimer::singleShot(50, [&] { page.copy.edit({.customStreamingPlaybackUrl = kTyped.left(round + 1)}); });
    QTimer::singleShot(300, [] { QCoreApplication::quit(); });
    clock.start();
    ticks.start();
    QCoreApplication::exec();
    return double(longest);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.json"));
    fillStore(file);
    PreferenceStore store = PreferenceStore::open(file);
    MemorySecureStore secure;
    AppState state(store, secure);
    state.load();
    std::printf("store: %d tracker entries, %.1f MB\n", kEntries, double(QFileInfo(file).size()) / 1e6);

    const TypingResult before = type(store, state, true);
    const TypingResult now = type(store, state, false);
    std::printf("typing %d characters at %d ms a key:\n", kKeys, kKeyIntervalMs);
    std::printf("  store writes            %5d   (saving every key: %d)   ratio %.3f\n", now.writes, before.writes,
                double(now.writes) / double(before.writes));
    std::printf("  last key -> stored text %7.0f ms (saving every key: %.0f ms)\n", now.lastKeyToStoredMs,
                before.lastKeyToStoredMs);

    std::vector<double> stalls;
    for (int round = 0; round < 5; ++round)
        stalls.push_back(longestStallMs(state, round));
    std::sort(stalls.begin(), stalls.end());
    std::printf("one settings change on this store: longest UI stall, median of 5: %.0f ms\n", stalls[2]);
    return 0;
}
