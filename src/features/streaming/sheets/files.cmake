# The pairing, casting and controls sheets and the pairing share; relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/sheets/stream_sheets.h features/streaming/sheets/stream_sheets.cpp
    features/streaming/sheets/pairing_view.h
    features/streaming/sheets/pairing_share.h features/streaming/sheets/pairing_share.cpp
    features/streaming/sheets/pairing_sheet_state.h features/streaming/sheets/pairing_sheet_state.cpp
    features/streaming/sheets/cast_sheet_state.h features/streaming/sheets/cast_sheet_state.cpp
)
list(APPEND FEATURE_QML
    features/streaming/sheets/PairingSheet.qml
    features/streaming/sheets/PairingQrTile.qml
    features/streaming/sheets/CastSheet.qml
    features/streaming/sheets/StreamDetailsDialog.qml
    features/streaming/sheets/SheetIcon.qml
    features/streaming/sheets/StreamControlsSheet.qml
)
# Icons of the pairing, casting and viewers sheets, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/info.svg assets/icons/link.svg assets/icons/share.svg assets/icons/content_copy.svg
    assets/icons/cast.svg assets/icons/cast_connected.svg assets/icons/refresh.svg assets/icons/stop.svg
    assets/icons/connected_tv.svg assets/icons/airplay.svg assets/icons/volume_up_primary.svg
    assets/icons/videocam_primary.svg assets/icons/videocam_off_primary.svg assets/icons/visibility.svg
    assets/icons/check_circle.svg
)
