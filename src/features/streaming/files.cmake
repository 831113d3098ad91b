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
    features/streaming/stream_screen_view.cpp
    features/streaming/pairing_qr_tile_item.h features/streaming/pairing_qr_tile_item.cpp
    features/streaming/stream_screen_session.h features/streaming/stream_screen_session.cpp
)
list(APPEND FEATURE_QML
    features/streaming/StreamScreen.qml
    features/streaming/CameraStationScreen.qml
    features/streaming/TelemetryMeters.qml
    features/streaming/TelemetryBar.qml
    features/streaming/StreamControlsSheet.qml
    features/streaming/StreamStatusPill.qml
    features/streaming/PairingQrTile.qml
    features/streaming/ViewerApprovalDialog.qml
    features/streaming/StreamHelpDialog.qml
    features/streaming/StreamStartPlaceholder.qml
)
