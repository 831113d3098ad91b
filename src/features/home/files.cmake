# Files of the home screens, relative to src/.
include(${CMAKE_CURRENT_LIST_DIR}/extras_files.cmake)
list(APPEND FEATURE_SOURCES
    features/home/camera_start_flow.h features/home/camera_start_flow.cpp
    features/home/home_link_intake.h features/home/home_link_intake.cpp
    features/home/home_screen_state.h features/home/home_screen_state.cpp
    features/home/loading_handle.h features/home/loading_handle.cpp
    features/home/local_network_address.h features/home/local_network_address.cpp
    features/home/local_pairing_payload.h features/home/local_pairing_payload.cpp
    features/home/manual_pairing.h features/home/manual_pairing.cpp
    features/home/paired_camera.h features/home/paired_camera.cpp
    features/home/pairing_flows.h features/home/pairing_flows.cpp
    features/home/pairing_question.h features/home/pairing_question.cpp
    features/home/saved_camera_row.h features/home/saved_camera_row.cpp
    features/home/saved_camera_selection.h features/home/saved_camera_selection.cpp
    features/home/saved_cameras_model.h features/home/saved_cameras_model.cpp
)
list(APPEND FEATURE_QML
    features/home/AddCameraSheet.qml
    features/home/ChildChoiceDialog.qml
    features/home/ConnectingDialog.qml
    features/home/DeleteCamerasDialog.qml
    features/home/FeatureTourDialog.qml
    features/home/HomeBody.qml
    features/home/HomeDrawer.qml
    features/home/HomeDrawerTile.qml
    features/home/HomeHub.qml
    features/home/HomeScreen.qml
    features/home/PairingConfirmDialog.qml
    features/home/PairingFormDialog.qml
    features/home/PairingHost.qml
    features/home/RouteChoiceDialog.qml
    features/home/SavedCameraChip.qml
    features/home/SavedCameraRow.qml
    features/home/SavedCamerasList.qml
    features/home/SleepingBabyPicture.qml
    features/home/StartPanel.qml
    features/home/WatchWaitingPage.qml
)
# The hub's tab, drawer and list icons, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/home.svg assets/icons/home_outlined.svg assets/icons/child_care_outlined.svg
    assets/icons/video_library.svg assets/icons/video_library_outlined.svg assets/icons/devices_outlined.svg
    assets/icons/menu.svg assets/icons/settings.svg assets/icons/open_in_new.svg assets/icons/family_restroom.svg
    assets/icons/baby_changing_station.svg assets/icons/cloud_done.svg assets/icons/select_all.svg)
