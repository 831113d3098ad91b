# The controls sheet's buttons and their looks; relative to src/.
list(APPEND FEATURE_SOURCES
    features/viewer/controls/viewer_controls.h features/viewer/controls/viewer_controls.cpp
    features/viewer/controls/viewer_controls_model.h features/viewer/controls/viewer_controls_model.cpp
)
list(APPEND FEATURE_QML
    features/viewer/controls/ViewerControlsSheet.qml
)
# Icons of the controls sheet, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/mic.svg assets/icons/mic_off.svg assets/icons/volume_off.svg
    assets/icons/watch.svg assets/icons/watch_off.svg assets/icons/photo_camera.svg assets/icons/stop_circle.svg
    assets/icons/air.svg
    assets/icons/lightbulb_outline.svg assets/icons/camera_front.svg assets/icons/camera_rear.svg
    assets/icons/tv.svg assets/icons/tv_outline.svg assets/icons/screen_rotation.svg
)
