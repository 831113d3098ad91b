# The connection help pages; relative to src/.
list(APPEND FEATURE_QML
    features/streaming/help/FullScreenHelpPage.qml
    features/streaming/help/HelpNote.qml
    features/streaming/help/NumberedHelpStep.qml
    features/streaming/help/ConnectionFlow.qml
    features/streaming/help/ConnectionHelpSection.qml
    features/streaming/help/ManualPlatformHelp.qml
    features/streaming/help/ConnectionHelpScreen.qml
    features/streaming/help/ManualConnectionHelpScreen.qml
)
