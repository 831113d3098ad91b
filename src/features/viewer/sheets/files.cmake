# The camera sheets: night light, lullaby and white noise, play video, the camera picker and the selfie dialog; relative to src/.
list(APPEND FEATURE_SOURCES
    features/viewer/sheets/night_light_sheet_state.h features/viewer/sheets/night_light_sheet_state.cpp
    features/viewer/sheets/sound_sheet_state.h features/viewer/sheets/sound_sheet_state.cpp
    features/viewer/sheets/lullaby_choice.h features/viewer/sheets/lullaby_choice.cpp
    features/viewer/sheets/lullaby_sheet_state.h features/viewer/sheets/lullaby_sheet_state.cpp
    features/viewer/sheets/white_noise_sheet_state.h features/viewer/sheets/white_noise_sheet_state.cpp
    features/viewer/sheets/video_sheet_state.h features/viewer/sheets/video_sheet_state.cpp
    features/viewer/sheets/camera_switch_state.h features/viewer/sheets/camera_switch_state.cpp
)
list(APPEND FEATURE_QML
    features/viewer/sheets/ViewerCameraSheets.qml
    features/viewer/sheets/NightLightSheet.qml
    features/viewer/sheets/NightLightPreview.qml
    features/viewer/sheets/SoundSheet.qml
    features/viewer/sheets/VideoSheet.qml
    features/viewer/sheets/CameraPickerSheet.qml
    features/viewer/sheets/SelfieRequiredDialog.qml
)
# Icons of the camera sheets, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/flashlight_on.svg assets/icons/light_mode.svg assets/icons/play_arrow.svg
    assets/icons/restart_alt.svg
)
