# Files of the works_with screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/works_with/works_with_state.h features/works_with/works_with_state.cpp
)
list(APPEND FEATURE_QML
    features/works_with/WorksWithScreen.qml
    features/works_with/PlatformCard.qml
    features/works_with/ShareDownloadsBlock.qml
)
list(APPEND FEATURE_ASSETS
    assets/icons/android.svg assets/icons/window.svg assets/icons/laptop.svg assets/icons/terminal.svg
    assets/icons/download.svg)
