# Shared views of the camera and the viewer, relative to src/.
list(APPEND FEATURE_SOURCES
    widgets/quality_sample.h widgets/quality_sample.cpp
    widgets/stream_time_format.h widgets/stream_time_format.cpp
    widgets/stream_color_matrix.h widgets/stream_color_matrix.cpp
    widgets/stream_video_effect_parameters.h widgets/stream_video_effect_parameters.cpp
    widgets/stream_time_text.h widgets/stream_time_text.cpp
    widgets/quality_history_chart.h widgets/quality_history_chart.cpp
    widgets/editor_geometry.h widgets/editor_geometry.cpp
    widgets/picture_editor_state.h widgets/picture_editor_state.cpp
    widgets/motion_area_editor_state.h widgets/motion_area_editor_state.cpp
    widgets/danger_zone_editor_state.h widgets/danger_zone_editor_state.cpp
    widgets/motion_region_painter.h widgets/motion_region_painter.cpp
    widgets/color_alpha.h
    widgets/danger_zone_painter.h widgets/danger_zone_painter.cpp
    widgets/still_picture_item.h widgets/still_picture_item.cpp
    widgets/editor_picture_capture.h widgets/editor_picture_capture.cpp
    widgets/pairing_qr_image.h widgets/pairing_qr_image.cpp
    widgets/qr_code_item.h widgets/qr_code_item.cpp
    widgets/month_grid.h widgets/month_grid.cpp
    widgets/color_picker_state.h widgets/color_picker_state.cpp
)
list(APPEND FEATURE_QML
    widgets/StreamVideoEffects.qml
    widgets/StreamTimeOverlay.qml
    widgets/QualityHistoryOverlay.qml
    widgets/EditorPictureBox.qml
    widgets/EditorInstructionsDialog.qml
    widgets/EditorActionIcon.qml
    widgets/MotionAreaEditorPage.qml
    widgets/DangerZoneEditorPage.qml
    widgets/BrandedPairingQr.qml
    widgets/ColorPickerDialog.qml
)
# Fragment shaders, compiled to .qsb and served at qrc:/Velmora/Features/shaders/<name>.qsb.
list(APPEND FEATURE_SHADERS
    widgets/shaders/stream_video_effects.frag
)
