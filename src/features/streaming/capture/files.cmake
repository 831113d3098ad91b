# The capture: camera devices, zoom and focus, the lights, and their views; relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/capture/camera_descriptions.h features/streaming/capture/camera_descriptions.cpp
    features/streaming/capture/camera_switch.h features/streaming/capture/camera_switch.cpp
    features/streaming/capture/preview_zoom_gesture.h features/streaming/capture/preview_zoom_gesture.cpp
    features/streaming/capture/station_lights.h features/streaming/capture/station_lights.cpp
)
list(APPEND FEATURE_QML
    features/streaming/capture/CameraChooserDialog.qml
    features/streaming/capture/NightLightLayer.qml
)
