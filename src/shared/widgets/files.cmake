# Shared views of every screen family (brand mark, buttons, sheets, pill, snack bar), relative to src/.
list(APPEND FEATURE_SOURCES
    shared/widgets/svg_picture.h shared/widgets/svg_picture.cpp
    shared/widgets/brand_mark_painter.h shared/widgets/brand_mark_painter.cpp
    shared/widgets/tab_scroll_hint_state.h shared/widgets/tab_scroll_hint_state.cpp
    shared/widgets/share_sheet_state.h shared/widgets/share_sheet_state.cpp
    shared/widgets/connection_method_badge.h shared/widgets/connection_method_badge.cpp
    shared/widgets/file_share_foreign.h
    shared/widgets/coach_geometry.h shared/widgets/coach_geometry.cpp
    shared/widgets/open_popups.h shared/widgets/open_popups.cpp
    shared/widgets/decorative_motion.h shared/widgets/decorative_motion.cpp
)
list(APPEND FEATURE_QML
    shared/widgets/Theme.qml
    shared/widgets/BrandMark.qml
    shared/widgets/BreathingBrandMark.qml
    shared/widgets/BabyAccentRow.qml
    shared/widgets/BabyAccentIcon.qml
    shared/widgets/TabScrollHint.qml
    shared/widgets/ScrollEdgeHint.qml
    shared/widgets/FilledButton.qml
    shared/widgets/OutlinedButton.qml
    shared/widgets/TextButton.qml
    shared/widgets/BrandButtonContent.qml
    shared/widgets/BottomSheet.qml
    shared/widgets/ShareSheet.qml
    shared/widgets/FileShareFolderDialog.qml
    shared/widgets/CoachBackdrop.qml
    shared/widgets/SnackBar.qml
    shared/widgets/StatusPill.qml
    shared/widgets/IconButtonContent.qml
    shared/widgets/SheetControlButton.qml
    shared/widgets/DraggableSheet.qml
    shared/widgets/CentredFlow.qml
    shared/widgets/Segments.qml
    shared/widgets/DialogTitle.qml
    shared/widgets/PlainToolTip.qml
    shared/widgets/ControlText.qml
)
# The brand picture and the icons, served at qrc:/assets/...
list(APPEND FEATURE_ASSETS
    assets/brand/tavrin_logo.svg
    assets/icons/auto_awesome.svg assets/icons/chevron_left.svg assets/icons/chevron_right.svg assets/icons/crib.svg
    assets/icons/favorite.svg assets/icons/music_note.svg assets/icons/nightlight.svg
    assets/icons/notifications_active.svg assets/icons/qr_code_2.svg assets/icons/record_voice_over.svg
    assets/icons/volume_up.svg
)
