# Files of the tracker screens, relative to src/.
list(APPEND FEATURE_SOURCES
)
list(APPEND FEATURE_QML
)
