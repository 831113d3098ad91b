# Files of the streaming screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/ordered_map.h
    features/streaming/stream_viewer_handler.h
    features/streaming/stream_viewer_connections.h features/streaming/stream_viewer_connections.cpp
    features/streaming/viewer_approval_request.h
    features/streaming/stream_screen_viewers.cpp
    features/streaming/stream_status_message.h features/streaming/stream_status_message.cpp
    features/streaming/stream_screen_state.h features/streaming/stream_screen_state.cpp
    features/streaming/stream_screen_start.cpp
    features/streaming/stream_screen_signaling.cpp
    features/streaming/stream_screen_status.cpp
    features/streaming/stream_screen_quality.cpp
    features/streaming/stream_screen_routes.cpp
    features/streaming/stream_statistics_model.h features/streaming/stream_statistics_model.cpp
    features/streaming/stream_settings_sheet_state.h features/streaming/stream_settings_sheet_state.cpp
    features/streaming/stream_screen_settings.cpp
)
list(APPEND FEATURE_QML
    features/streaming/StreamSettingsSheet.qml
)
