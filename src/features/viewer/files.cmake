# Files of the viewer screens, relative to src/.
list(APPEND FEATURE_SOURCES
)
list(APPEND FEATURE_QML
)
