# Files of the settings screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/settings/advanced_settings_state.h features/settings/advanced_settings_state.cpp
    features/settings/children_settings_state.h features/settings/children_settings_state.cpp
    features/settings/connection_settings_rules.h features/settings/connection_settings_rules.cpp
    features/settings/connections_settings_state.h features/settings/connections_settings_state.cpp
    features/settings/custom_server_help_state.h features/settings/custom_server_help_state.cpp
    features/settings/general_settings_state.h features/settings/general_settings_state.cpp
    features/settings/lullaby_importer.h features/settings/lullaby_importer.cpp
    features/settings/lullaby_preview.h features/settings/lullaby_preview.cpp
    features/settings/lullaby_settings_state.h features/settings/lullaby_settings_state.cpp
    features/settings/settings_context.h features/settings/settings_context.cpp
    features/settings/settings_screen_state.h features/settings/settings_screen_state.cpp
    features/settings/settings_working_copy.h features/settings/settings_working_copy.cpp
    features/settings/smartwatch_settings_state.h features/settings/smartwatch_settings_state.cpp
    features/settings/storage_settings_state.h features/settings/storage_settings_state.cpp
    features/settings/trusted_devices_state.h features/settings/trusted_devices_state.cpp
)
list(APPEND FEATURE_QML
    features/settings/AdvancedSettingsTab.qml
    features/settings/ChildrenSettingsTab.qml
    features/settings/ConnectionsSettingsTab.qml
    features/settings/CustomServerExampleRow.qml
    features/settings/CustomServerHelpCard.qml
    features/settings/CustomServerHelpScreen.qml
    features/settings/FieldLabel.qml
    features/settings/GeneralSettingsTab.qml
    features/settings/LullabiesSettingsTab.qml
    features/settings/SettingsConfirmDialog.qml
    features/settings/SettingsDropdown.qml
    features/settings/SettingsHelpIcon.qml
    features/settings/SettingsInfoDialog.qml
    features/settings/SettingsListRow.qml
    features/settings/SettingsScreen.qml
    features/settings/SettingsSection.qml
    features/settings/SettingsSwitchRow.qml
    features/settings/SettingsTextField.qml
    features/settings/SettingsTabPage.qml
    features/settings/SmartwatchSettingsTab.qml
    features/settings/StorageSettingsTab.qml
    features/settings/TrustedDevicesDialog.qml
)
# The settings sections' and controls' icons, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/straighten.svg assets/icons/shield.svg assets/icons/my_location.svg assets/icons/policy.svg
    assets/icons/help.svg)
# The smartwatch, storage and lullabies tabs' icons.
list(APPEND FEATURE_ASSETS
    assets/icons/splitscreen.svg assets/icons/folder.svg assets/icons/folder_open.svg assets/icons/audio_file.svg
    assets/icons/library_music.svg)
# The connections tab's and the custom server help's icons.
list(APPEND FEATURE_ASSETS assets/icons/input.svg assets/icons/lock.svg)
