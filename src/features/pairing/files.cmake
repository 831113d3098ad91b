# Files of the pairing screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/pairing/local_stream_pairing_text.h features/pairing/local_stream_pairing_text.cpp
    features/pairing/local_stream_search_screen_state.h features/pairing/local_stream_search_screen_state.cpp
    features/pairing/pairing_code_prompt.h features/pairing/pairing_code_prompt.cpp
)
list(APPEND FEATURE_QML
    features/pairing/LocalStreamSearchScreen.qml
    features/pairing/PairingCodeDialog.qml
    features/pairing/QrScannerScreen.qml
)
# Icons of the LAN search screen, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS assets/icons/search.svg assets/icons/wifi_find.svg)
