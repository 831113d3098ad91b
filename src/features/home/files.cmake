# Files of the home screens, relative to src/.
list(APPEND FEATURE_SOURCES
)
list(APPEND FEATURE_QML
    features/home/HomeScreen.qml
)
