# Talk-back, listening, the video preference, recording and snapshots; relative to src/.
list(APPEND FEATURE_SOURCES
    features/viewer/media/viewer_talk_back.h features/viewer/media/viewer_talk_back.cpp
    features/viewer/media/viewer_media_preferences.h features/viewer/media/viewer_media_preferences.cpp
    features/viewer/media/viewer_recording.h features/viewer/media/viewer_recording.cpp
    features/viewer/media/viewer_snapshot.h features/viewer/media/viewer_snapshot.cpp
    features/viewer/media/viewer_media_actions.h features/viewer/media/viewer_media_actions.cpp
)
list(APPEND FEATURE_QML
    features/viewer/media/ViewerRecordingIndicator.qml
    features/viewer/media/ViewerSnapshotPreview.qml
)
