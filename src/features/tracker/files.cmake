# Files of the tracker screens, relative to src/.
include(${CMAKE_CURRENT_LIST_DIR}/overview_files.cmake)
list(APPEND FEATURE_SOURCES
    features/tracker/tracker_units.h features/tracker/tracker_units.cpp
    features/tracker/tracker_texts.h features/tracker/tracker_texts.cpp
    features/tracker/tracker_date_range.h features/tracker/tracker_date_range.cpp
    features/tracker/tracker_date_time_picker_state.h features/tracker/tracker_date_time_picker_state.cpp
    features/tracker/tracker_attachment_list.h features/tracker/tracker_attachment_list.cpp
    features/tracker/tracker_entry_dialog_state.h features/tracker/tracker_entry_dialog_state.cpp
    features/tracker/tracker_child_picker_state.h features/tracker/tracker_child_picker_state.cpp
    features/tracker/baby_tracker_screen_state.h features/tracker/baby_tracker_screen_state.cpp
    features/tracker/tracker_photo_file.h features/tracker/tracker_photo_file.cpp
    features/tracker/tracker_entry_rows.h features/tracker/tracker_entry_rows.cpp
    features/tracker/tracker_calendar.h features/tracker/tracker_calendar.cpp
    features/tracker/tracker_history_screen_state.h features/tracker/tracker_history_screen_state.cpp
    features/tracker/tracker_export_state.h features/tracker/tracker_export_state.cpp
)
list(APPEND FEATURE_QML
    features/tracker/BabyTrackerScreen.qml
    features/tracker/TrackerChildSwitch.qml
    features/tracker/TrackerTonalButton.qml
    features/tracker/TrackerEntryCard.qml
    features/tracker/AttachmentPreview.qml
    features/tracker/AttachmentPreviewScreen.qml
    features/tracker/TrackerEntryDialog.qml
    features/tracker/DateTimeTile.qml
    features/tracker/TrackerDateTimePicker.qml
    features/tracker/TrackerChildPicker.qml
    features/tracker/ChildNameDialog.qml
    features/tracker/TrackerHistoryButton.qml
    features/tracker/TrackerHistoryScreen.qml
    features/tracker/TrackerCalendarDayCell.qml
    features/tracker/TrackerExportButton.qml
)
# The tracker's icons, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/local_drink.svg assets/icons/bedtime.svg assets/icons/stroller.svg
    assets/icons/medication_liquid.svg assets/icons/edit_note.svg assets/icons/monitor_weight.svg
    assets/icons/height.svg assets/icons/thermostat.svg assets/icons/child_care.svg assets/icons/swap_horiz.svg
    assets/icons/delete.svg assets/icons/broken_image.svg assets/icons/add_photo_alternate.svg
    assets/icons/calendar_month.svg assets/icons/edit.svg assets/icons/add.svg
    assets/icons/archive.svg
)
