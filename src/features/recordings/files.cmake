# Files of the recordings screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/recordings/capture_item.h
    features/recordings/capture_listing.h features/recordings/capture_listing.cpp
    features/recordings/capture_lister.h features/recordings/capture_lister.cpp
    features/recordings/capture_filter.h features/recordings/capture_filter.cpp
    features/recordings/capture_tile.h features/recordings/capture_tile.cpp
    features/recordings/captures_model.h features/recordings/captures_model.cpp
    features/recordings/capture_delete_step.h features/recordings/capture_delete_step.cpp
    features/recordings/recordings_screen_state.h features/recordings/recordings_screen_state.cpp
    features/recordings/video_playback_state.h features/recordings/video_playback_state.cpp
    features/recordings/smiling_baby_recording_painter.h features/recordings/smiling_baby_recording_painter.cpp
)
list(APPEND FEATURE_QML
    features/recordings/RecordingsScreen.qml
    features/recordings/CaptureTile.qml
    features/recordings/VideoThumbnail.qml
    features/recordings/EmptyRecordings.qml
    features/recordings/PageTitleBar.qml
    features/recordings/ImagePreviewScreen.qml
    features/recordings/VideoPlaybackScreen.qml
    features/recordings/VideoPlaybackBody.qml
)
# The playback page's pause icon, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/pause.svg
)
