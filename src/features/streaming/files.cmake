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
    features/streaming/stream_screen_cloud_reclaim.cpp
    features/streaming/stream_screen_status.cpp
    features/streaming/stream_screen_quality.cpp
    features/streaming/stream_screen_routes.cpp
    features/streaming/route_question.h
    features/streaming/stream_route_switches.h features/streaming/stream_route_switches.cpp
    features/streaming/stream_screen_route_switches.cpp
    features/streaming/stream_screen_monitoring.cpp
    features/streaming/stream_statistics_model.h features/streaming/stream_statistics_model.cpp
    features/streaming/online_video_link.h features/streaming/online_video_link.cpp
    features/streaming/online_video_playback.h features/streaming/online_video_playback.cpp
    features/streaming/sound_sleep_timers.h features/streaming/sound_sleep_timers.cpp
    features/streaming/stream_screen_commands.cpp
    features/streaming/camera_descriptions.h features/streaming/camera_descriptions.cpp
    features/streaming/stream_screen_devices.cpp
    features/streaming/preview_zoom_gesture.h features/streaming/preview_zoom_gesture.cpp
    features/streaming/station_lights.h features/streaming/station_lights.cpp
    features/streaming/pairing_view.h
    features/streaming/pairing_share.h features/streaming/pairing_share.cpp
    features/streaming/pairing_sheet_state.h features/streaming/pairing_sheet_state.cpp
    features/streaming/cast_sheet_state.h features/streaming/cast_sheet_state.cpp
    features/streaming/active_viewers_model.h features/streaming/active_viewers_model.cpp
    features/streaming/stream_sheets.h features/streaming/stream_sheets.cpp
    features/streaming/stream_screen_sheets.cpp
    features/streaming/stream_video_settings_edits.h features/streaming/stream_video_settings_edits.cpp
    features/streaming/stream_video_settings_sheet_state.h features/streaming/stream_video_settings_sheet_state.cpp
    features/streaming/stream_screen_settings.cpp
    features/streaming/stream_screen_view.cpp
    features/streaming/stream_screen_session.h features/streaming/stream_screen_session.cpp
)
list(APPEND FEATURE_QML
    features/streaming/StreamStatisticsView.qml
    features/streaming/RouteBadge.qml
    features/streaming/RouteDialog.qml
    features/streaming/RoutesSheet.qml
    features/streaming/FullScreenHelpPage.qml
    features/streaming/HelpNote.qml
    features/streaming/NumberedHelpStep.qml
    features/streaming/ConnectionFlow.qml
    features/streaming/ConnectionHelpSection.qml
    features/streaming/ManualPlatformHelp.qml
    features/streaming/ConnectionHelpScreen.qml
    features/streaming/ManualConnectionHelpScreen.qml
    features/streaming/CameraChooserDialog.qml
    features/streaming/NightLightLayer.qml
    features/streaming/OnlineVideoOverlay.qml
    features/streaming/PairingSheet.qml
    features/streaming/StreamDetailsDialog.qml
    features/streaming/CastSheet.qml
    features/streaming/ActiveViewersSheet.qml
    features/streaming/SheetIcon.qml
    features/streaming/PairingShareFolderDialog.qml
    features/streaming/StreamVideoSettingsSheet.qml
    features/streaming/StreamSettingsSwitchTile.qml
    features/streaming/StreamSettingsSliderTile.qml
    features/streaming/StreamSettingsDivider.qml
    features/streaming/StreamSettingsPreview.qml
    features/streaming/StreamSettingsActionButton.qml
    features/streaming/StreamSettingsTabPage.qml
    features/streaming/StreamScreen.qml
    features/streaming/CameraStationScreen.qml
    features/streaming/TelemetryMeters.qml
    features/streaming/TelemetryBar.qml
    features/streaming/StreamControlsSheet.qml
    features/streaming/PairingQrTile.qml
    features/streaming/ViewerApprovalDialog.qml
    features/streaming/StreamHelpDialog.qml
    features/streaming/StreamStartPlaceholder.qml
)
# The icons of the routes, their dialogs and help pages, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/arrow_back.svg assets/icons/arrow_forward.svg assets/icons/check.svg assets/icons/close.svg
    assets/icons/cloud.svg assets/icons/computer.svg assets/icons/desktop_windows.svg assets/icons/devices.svg
    assets/icons/devices_other.svg assets/icons/dns.svg assets/icons/edit_location.svg assets/icons/help_outline.svg
    assets/icons/lan.svg assets/icons/lightbulb.svg assets/icons/link_off.svg assets/icons/public.svg
    assets/icons/router.svg assets/icons/smartphone.svg assets/icons/tag.svg assets/icons/videocam.svg
    assets/icons/videocam_off.svg assets/icons/wifi_tethering.svg assets/icons/wifi_tethering_error.svg
)
# Icons of the pairing, casting and viewers sheets.
list(APPEND FEATURE_ASSETS
    assets/icons/info.svg assets/icons/link.svg assets/icons/share.svg assets/icons/content_copy.svg
    assets/icons/cast.svg assets/icons/cast_connected.svg assets/icons/refresh.svg assets/icons/stop.svg
    assets/icons/connected_tv.svg assets/icons/airplay.svg assets/icons/volume_up_primary.svg
    assets/icons/videocam_primary.svg assets/icons/videocam_off_primary.svg assets/icons/visibility.svg
    assets/icons/check_circle.svg
)
# Icons of the controls sheet, the meters and the stream settings sheet.
list(APPEND FEATURE_ASSETS
    assets/icons/picture_in_picture.svg assets/icons/screen_off.svg assets/icons/screen_on.svg
    assets/icons/cameraswitch.svg assets/icons/person.svg assets/icons/history.svg assets/icons/tune.svg
    assets/icons/graphic_eq.svg assets/icons/motion.svg assets/icons/content_cut.svg assets/icons/grid_zones.svg
    assets/icons/data_saver.svg assets/icons/balance.svg assets/icons/star.svg
)
