# Files of the viewer screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/app_lifecycle_state.h
    features/viewer/viewer_route.h features/viewer/viewer_route.cpp
    features/viewer/camera_status_record.h
    features/viewer/camera_status_reader.h features/viewer/camera_status_reader.cpp
    features/viewer/lullaby_choice.h features/viewer/lullaby_choice.cpp
    features/viewer/connection_status_history.h features/viewer/connection_status_history.cpp
    features/viewer/receive_rate_meter.h features/viewer/receive_rate_meter.cpp
    features/viewer/viewer_peer_holder.h features/viewer/viewer_peer_holder.cpp
    features/viewer/history_thumbnail.h features/viewer/history_thumbnail.cpp
    features/viewer/viewer_screen_options.h
    features/viewer/viewer_screen_state.h features/viewer/viewer_screen_state.cpp
)
list(APPEND FEATURE_QML
)
# Still frames and alerts.
list(APPEND FEATURE_SOURCES
    features/viewer/fallback_frame_poller.h features/viewer/fallback_frame_poller.cpp
    features/viewer/still_frame.h features/viewer/still_frame.cpp
    features/viewer/viewer_alert_evaluator.h features/viewer/viewer_alert_evaluator.cpp
    features/viewer/viewer_alert_actions.h features/viewer/viewer_alert_actions.cpp
    features/viewer/viewer_alerts_sheet_state.h features/viewer/viewer_alerts_sheet_state.cpp
)
# The alerts sheet and the alert meters.
list(APPEND FEATURE_QML
    features/viewer/AlertMeter.qml
    features/viewer/ViewerTelemetryBar.qml
    features/viewer/ViewerTelemetryMeters.qml
    features/viewer/ViewerAlertsSheet.qml
)
# Icons of the alerts sheet and the colour picker.
list(APPEND FEATURE_ASSETS
    assets/icons/radar.svg assets/icons/palette.svg
)
