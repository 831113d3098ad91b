# The stream settings sheet and the activity log; relative to src/.
list(APPEND FEATURE_SOURCES
    features/viewer/settings/viewer_settings_sheet_state.h features/viewer/settings/viewer_settings_sheet_state.cpp
    features/viewer/settings/activity_log_text.h features/viewer/settings/activity_log_text.cpp
    features/viewer/settings/activity_log_model.h features/viewer/settings/activity_log_model.cpp
)
list(APPEND FEATURE_QML
    features/viewer/settings/ViewerSettingsSheet.qml
    features/viewer/settings/ViewerActivitySheet.qml
)
# Icons of the settings sheet, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/bolt.svg
)
