# Sharing the watched camera: its payload and the share sheet; relative to src/.
list(APPEND FEATURE_SOURCES
    features/viewer/share/viewer_share_payload.h features/viewer/share/viewer_share_payload.cpp
    features/viewer/share/viewer_share_sheet_state.h features/viewer/share/viewer_share_sheet_state.cpp
)
list(APPEND FEATURE_QML
    features/viewer/share/ViewerShareSheet.qml
)
