# Files of the pairing screens, relative to src/.
list(APPEND FEATURE_SOURCES
)
list(APPEND FEATURE_QML
    features/pairing/QrScannerScreen.qml
)
