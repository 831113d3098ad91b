# The watch hand-off and the compact watch layout; relative to src/.
list(APPEND FEATURE_SOURCES
    features/viewer/watch/watch_availability.h features/viewer/watch/watch_availability.cpp
    features/viewer/watch/watch_hand_off_payload.h features/viewer/watch/watch_hand_off_payload.cpp
    features/viewer/watch/viewer_watch_hand_off.h features/viewer/watch/viewer_watch_hand_off.cpp
    features/viewer/watch/watch_display_state.h features/viewer/watch/watch_display_state.cpp
)
list(APPEND FEATURE_QML
    features/viewer/watch/ViewerWatchDialogs.qml
    features/viewer/watch/WatchViewer.qml
)
# Icons of the watch dialogs and the watch layout, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/monitor_heart.svg assets/icons/dashboard.svg assets/icons/videocam_outlined.svg
    assets/icons/install_mobile.svg
)
