/*
 * Turns the given entries into JSON strings, puts them in a preference store inside a temporary
 * folder, and then builds an AppState on that store and loads it. The list has to be stored before
 * load() runs, so the history arrives as saved data would.
 */
#pragma once

#include <memory>

#include "core/app_state.h"
#include "history_entries.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"

/// An installation whose stored alert history holds the given entries, at the times they carry.
class SeededAppState
{
public:
    explicit SeededAppState(const QList<MonitorEventHistoryEntry> &entries = {})
        : _prefs(PreferenceStore::open(_folders.path(QStringLiteral("preferences.json"))))
    {
        QStringList stored;
        for (const MonitorEventHistoryEntry &entry : entries)
            stored.append(dumpJson(entry.toJson()));
        _prefs.setStringList(QStringLiteral("monitorEventHistory"), stored);
        state = std::make_unique<AppState>(_prefs, _secure);
        state->load();
    }

    std::unique_ptr<AppState> state;

private:
    TempAppFolders _folders;
    PreferenceStore _prefs;
    MemorySecureStore _secure;
};
