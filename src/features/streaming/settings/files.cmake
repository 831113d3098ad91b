# The stream settings sheet and the camera's side of an applied sheet; relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/settings/stream_video_settings_edits.h features/streaming/settings/stream_video_settings_edits.cpp
    features/streaming/settings/stream_video_settings_sheet_state.h features/streaming/settings/stream_video_settings_sheet_state.cpp
    features/streaming/settings/station_image_settings.h features/streaming/settings/station_image_settings.cpp
    features/streaming/settings/stream_settings_sheet_host.h features/streaming/settings/stream_settings_sheet_host.cpp
)
list(APPEND FEATURE_QML
    features/streaming/settings/StreamVideoSettingsSheet.qml
    features/streaming/settings/StreamSettingsSwitchTile.qml
    features/streaming/settings/StreamSettingsSliderTile.qml
    features/streaming/settings/StreamSettingsDivider.qml
    features/streaming/settings/StreamSettingsPreview.qml
    features/streaming/settings/StreamSettingsActionButton.qml
    features/streaming/settings/StreamSettingsTabPage.qml
)
# Icons of the controls sheet, the meters and the stream settings sheet, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/picture_in_picture.svg assets/icons/screen_off.svg assets/icons/screen_on.svg
    assets/icons/cameraswitch.svg assets/icons/person.svg assets/icons/history.svg assets/icons/tune.svg
    assets/icons/graphic_eq.svg assets/icons/motion.svg assets/icons/content_cut.svg assets/icons/grid_zones.svg
    assets/icons/data_saver.svg assets/icons/balance.svg assets/icons/star.svg
)
