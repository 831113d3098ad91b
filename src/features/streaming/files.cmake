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
    features/streaming/pairing_view.h
    features/streaming/pairing_share.h features/streaming/pairing_share.cpp
    features/streaming/pairing_sheet_state.h features/streaming/pairing_sheet_state.cpp
    features/streaming/cast_sheet_state.h features/streaming/cast_sheet_state.cpp
    features/streaming/active_viewers_model.h features/streaming/active_viewers_model.cpp
    features/streaming/stream_screen_sheets.cpp
)
list(APPEND FEATURE_QML
    features/streaming/PairingSheet.qml
    features/streaming/StreamDetailsDialog.qml
    features/streaming/CastSheet.qml
    features/streaming/ActiveViewersSheet.qml
    features/streaming/SnackBar.qml
    features/streaming/SheetIcon.qml
    features/streaming/PairingShareFolderDialog.qml
)
# Icons of the pairing, casting and viewers sheets.
list(APPEND FEATURE_ASSETS
    assets/icons/info.svg assets/icons/link.svg assets/icons/share.svg assets/icons/content_copy.svg
    assets/icons/cast.svg assets/icons/cast_connected.svg assets/icons/refresh.svg assets/icons/stop.svg
    assets/icons/connected_tv.svg assets/icons/airplay.svg assets/icons/volume_up_primary.svg
    assets/icons/videocam.svg assets/icons/videocam_off.svg assets/icons/visibility.svg
    assets/icons/check_circle.svg
)
