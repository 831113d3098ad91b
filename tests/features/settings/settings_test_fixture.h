#pragma once

#include <memory>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QUrl>

#include "core/app_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"
#include "support/unreachable_service.h"

// A real preference file in a fresh home, a secure store that can be made to fail, and the app state over them.
struct SettingsTestFixture
{
    QString preferencesPath() const { return folders->path(QStringLiteral("config/preferences.json")); }
    /// What another run would read from the file.
    PreferenceStore storedFile() const { return PreferenceStore::open(preferencesPath()); }

    void open(const QUrl &geo = unreachableGeoService())
    {
        state.reset();
        prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(preferencesPath()));
        // A region chosen earlier: no detection starts with the load (one that ends later would blur the tests).
        if (!prefs->contains(QStringLiteral("routingRegion")))
            prefs->setString(QStringLiteral("routingRegion"), QStringLiteral("africa"));
        state = std::make_unique<AppState>(*prefs, secure, RoutingRegionService(geo));
        state->load();
    }

    /// Every later write of the preference file fails: its folder is replaced by a plain file.
    void breakPreferenceFile() const
    {
        const QString folder = QFileInfo(preferencesPath()).absolutePath();
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        blocker.open(QIODevice::WriteOnly);
    }

    std::unique_ptr<TempAppFolders> folders = std::make_unique<TempAppFolders>();
    std::unique_ptr<PreferenceStore> prefs;
    MemorySecureStore secure;
    std::unique_ptr<AppState> state;
};
