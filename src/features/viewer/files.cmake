# Files of the viewer screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/app_lifecycle_state.h
    features/viewer/viewer_route.h features/viewer/viewer_route.cpp
    features/viewer/camera_status_record.h
    features/viewer/camera_status_reader.h features/viewer/camera_status_reader.cpp
    features/viewer/lullaby_choice.h features/viewer/lullaby_choice.cpp
    features/viewer/connection_status_history.h features/viewer/connection_status_history.cpp
    features/viewer/receive_rate_meter.h features/viewer/receive_rate_meter.cpp
    features/viewer/receive_watchdog.h features/viewer/receive_watchdog.cpp
    features/viewer/viewer_peer_holder.h features/viewer/viewer_peer_holder.cpp
    features/viewer/history_thumbnail.h features/viewer/history_thumbnail.cpp
    features/viewer/viewer_screen_options.h
    features/viewer/viewer_controls.h features/viewer/viewer_controls.cpp
    features/viewer/viewer_controls_model.h features/viewer/viewer_controls_model.cpp
    features/viewer/viewer_status_pill.h features/viewer/viewer_status_pill.cpp
    features/viewer/viewer_picture.h features/viewer/viewer_picture.cpp
    features/viewer/monitor_command_sender.h features/viewer/monitor_command_sender.cpp
    features/viewer/latest_message_gate.h features/viewer/latest_message_gate.cpp
    features/viewer/viewer_screen_state.h features/viewer/viewer_screen_state.cpp
    features/viewer/viewer_screen_session.h features/viewer/viewer_screen_session.cpp
)
list(APPEND FEATURE_QML
    features/viewer/ViewerPage.qml
    features/viewer/ViewerScreen.qml
    features/viewer/ViewerControlsSheet.qml
    features/viewer/ViewerConnectingStatus.qml
    features/viewer/ViewerPlaybackPage.qml
)
# Icons of the viewer's controls sheet, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/mic.svg assets/icons/mic_off.svg assets/icons/volume_off.svg
    assets/icons/watch.svg assets/icons/watch_off.svg assets/icons/photo_camera.svg assets/icons/stop_circle.svg
    assets/icons/air.svg
    assets/icons/lightbulb_outline.svg assets/icons/camera_front.svg assets/icons/camera_rear.svg
    assets/icons/tv.svg assets/icons/tv_outline.svg assets/icons/screen_rotation.svg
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
# Sharing the camera, the watch hand-off and the compact watch layout.
list(APPEND FEATURE_SOURCES
    features/viewer/viewer_share_payload.h features/viewer/viewer_share_payload.cpp
    features/viewer/viewer_share_sheet_state.h features/viewer/viewer_share_sheet_state.cpp
    features/viewer/watch_availability.h features/viewer/watch_availability.cpp
    features/viewer/watch_hand_off_payload.h features/viewer/watch_hand_off_payload.cpp
    features/viewer/viewer_watch_hand_off.h features/viewer/viewer_watch_hand_off.cpp
    features/viewer/watch_display_state.h features/viewer/watch_display_state.cpp
)
list(APPEND FEATURE_QML
    features/viewer/ViewerShareSheet.qml
    features/viewer/ViewerWatchDialogs.qml
    features/viewer/WatchViewer.qml
)
list(APPEND FEATURE_ASSETS
    assets/icons/monitor_heart.svg assets/icons/dashboard.svg assets/icons/videocam_outlined.svg
    assets/icons/install_mobile.svg
)
# Talk-back, listening, the video preference, recording and snapshots.
list(APPEND FEATURE_SOURCES
    features/viewer/viewer_talk_back.h features/viewer/viewer_talk_back.cpp
    features/viewer/viewer_media_preferences.h features/viewer/viewer_media_preferences.cpp
    features/viewer/viewer_recording.h features/viewer/viewer_recording.cpp
    features/viewer/viewer_snapshot.h features/viewer/viewer_snapshot.cpp
    features/viewer/viewer_media_actions.h features/viewer/viewer_media_actions.cpp
)
list(APPEND FEATURE_QML
    features/viewer/ViewerRecordingIndicator.qml
    features/viewer/ViewerSnapshotPreview.qml
)
# The camera sheets: night light, lullaby and white noise, play video, the camera picker and the selfie dialog.
list(APPEND FEATURE_SOURCES
    features/viewer/night_light_sheet_state.h features/viewer/night_light_sheet_state.cpp
    features/viewer/sound_sheet_state.h features/viewer/sound_sheet_state.cpp
    features/viewer/lullaby_sheet_state.h features/viewer/lullaby_sheet_state.cpp
    features/viewer/white_noise_sheet_state.h features/viewer/white_noise_sheet_state.cpp
    features/viewer/video_sheet_state.h features/viewer/video_sheet_state.cpp
    features/viewer/camera_switch_state.h features/viewer/camera_switch_state.cpp
)
list(APPEND FEATURE_QML
    features/viewer/ViewerCameraSheets.qml
    features/viewer/NightLightSheet.qml
    features/viewer/NightLightPreview.qml
    features/viewer/SoundSheet.qml
    features/viewer/VideoSheet.qml
    features/viewer/CameraPickerSheet.qml
    features/viewer/SelfieRequiredDialog.qml
)
list(APPEND FEATURE_ASSETS
    assets/icons/flashlight_on.svg assets/icons/light_mode.svg assets/icons/play_arrow.svg
    assets/icons/restart_alt.svg
)
# The stream settings sheet and the activity log.
list(APPEND FEATURE_SOURCES
    features/viewer/viewer_settings_sheet_state.h features/viewer/viewer_settings_sheet_state.cpp
    features/viewer/activity_log_text.h features/viewer/activity_log_text.cpp
    features/viewer/activity_log_model.h features/viewer/activity_log_model.cpp
)
list(APPEND FEATURE_QML
    features/viewer/ViewerSettingsSheet.qml
    features/viewer/ViewerActivitySheet.qml
)
list(APPEND FEATURE_ASSETS
    assets/icons/bolt.svg
)
