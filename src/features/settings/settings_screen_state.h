#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/settings/advanced_settings_state.h"
#include "features/settings/children_settings_state.h"
#include "features/settings/connections_settings_state.h"
#include "features/settings/general_settings_state.h"
#include "features/settings/lullaby_settings_state.h"
#include "features/settings/settings_context.h"
#include "features/settings/settings_working_copy.h"
#include "features/settings/smartwatch_settings_state.h"
#include "features/settings/storage_settings_state.h"
#include "features/settings/trusted_devices_state.h"
#include "services/audio/monitor_audio_service.h"
#include "services/storage/capture_storage_service.h"

/**
 * The settings page: its tabs in order, the working copy of the current child's settings that the per-child
 * controls edit, one small state per tab, and the services the page owns (the lullaby preview's player and the
 * capture folders). Made by the page's view, which gives it the app state and the text lookup; it lives as long as
 * the page, and closing the page ends any preview. UI thread only.
 */
class SettingsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(QStringList tabKeys READ tabKeys CONSTANT)
    Q_PROPERTY(GeneralSettingsState *general READ general CONSTANT)
    Q_PROPERTY(TrustedDevicesState *trustedDevices READ trustedDevices CONSTANT)
    Q_PROPERTY(ChildrenSettingsState *childProfiles READ childProfiles CONSTANT)
    Q_PROPERTY(AdvancedSettingsState *advanced READ advanced CONSTANT)
    Q_PROPERTY(SmartwatchSettingsState *smartwatch READ smartwatch CONSTANT)
    Q_PROPERTY(StorageSettingsState *storage READ storage CONSTANT)
    Q_PROPERTY(LullabySettingsState *lullabies READ lullabies CONSTANT)
    Q_PROPERTY(ConnectionsSettingsState *connections READ connections CONSTANT)

public:
    explicit SettingsScreenState(QObject *parent = nullptr);
    ~SettingsScreenState() override;

    AppState *appState() const { return _context.appState(); }
    void setAppState(AppState *state);
    AppTexts *texts() const { return _context.texts(); }
    void setTexts(AppTexts *texts);

    /// The label keys of the tabs, in the order they are shown.
    static QStringList tabKeys();

    GeneralSettingsState *general() { return &_general; }
    TrustedDevicesState *trustedDevices() { return &_trustedDevices; }
    ChildrenSettingsState *childProfiles() { return &_children; }
    AdvancedSettingsState *advanced() { return &_advanced; }
    SmartwatchSettingsState *smartwatch() { return &_smartwatch; }
    StorageSettingsState *storage() { return &_storage; }
    LullabySettingsState *lullabies() { return &_lullabies; }
    ConnectionsSettingsState *connections() { return &_connections; }
    const SettingsWorkingCopy &workingCopy() const { return _workingCopy; }
    MonitorAudioService &previewAudio() { return _previewAudio; }
    const CaptureStorageService &captureStorage() const { return _captureStorage; }

Q_SIGNALS:
    void appStateChanged();
    void textsChanged();
    /// A short message for the page's snack bar.
    void snackRequested(const QString &text);

private:
    MonitorAudioService _previewAudio;
    CaptureStorageService _captureStorage;
    SettingsContext _context;
    SettingsWorkingCopy _workingCopy { _context };
    GeneralSettingsState _general { _context, _workingCopy };
    TrustedDevicesState _trustedDevices { _context };
    ChildrenSettingsState _children { _context };
    AdvancedSettingsState _advanced { _context };
    SmartwatchSettingsState _smartwatch { _context, _workingCopy };
    StorageSettingsState _storage { _context, _workingCopy, _captureStorage };
    LullabySettingsState _lullabies { _context, _workingCopy, _previewAudio };
    ConnectionsSettingsState _connections { _workingCopy };
};
