# Files of the settings screens, relative to src/.
list(APPEND FEATURE_SOURCES
)
list(APPEND FEATURE_QML
)
