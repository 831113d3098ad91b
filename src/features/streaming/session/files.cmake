# The camera screen's state, its start, what the view reads and its life as the navigation sees it; relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/session/ordered_map.h
    features/streaming/session/stream_screen_state.h features/streaming/session/stream_screen_state.cpp
    features/streaming/session/stream_screen_start.cpp
    features/streaming/session/stream_screen_view.cpp
    features/streaming/session/stream_screen_viewers.cpp
    features/streaming/session/stream_screen_routes.cpp
    features/streaming/session/stream_screen_session.h features/streaming/session/stream_screen_session.cpp
)
list(APPEND FEATURE_QML
    features/streaming/session/StreamScreen.qml
    features/streaming/session/CameraStationScreen.qml
    features/streaming/session/StreamStartPlaceholder.qml
    features/streaming/session/StreamHelpDialog.qml
)
