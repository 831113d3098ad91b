# Files of the monitor_history screens, relative to src/.
list(APPEND FEATURE_SOURCES
)
list(APPEND FEATURE_QML
)
