# Files of the home screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/home/home_link_intake.h features/home/home_link_intake.cpp
    features/home/loading_handle.h features/home/loading_handle.cpp
    features/home/local_network_address.h features/home/local_network_address.cpp
    features/home/local_pairing_payload.h features/home/local_pairing_payload.cpp
    features/home/manual_pairing.h features/home/manual_pairing.cpp
    features/home/paired_camera.h features/home/paired_camera.cpp
    features/home/pairing_flows.h features/home/pairing_flows.cpp
    features/home/pairing_question.h features/home/pairing_question.cpp
    features/home/saved_cameras_model.h features/home/saved_cameras_model.cpp
)
list(APPEND FEATURE_QML
    features/home/AddCameraSheet.qml
    features/home/ConnectingDialog.qml
    features/home/HomeScreen.qml
    features/home/PairingConfirmDialog.qml
    features/home/PairingFormDialog.qml
    features/home/PairingHost.qml
    features/home/RouteChoiceDialog.qml
)
