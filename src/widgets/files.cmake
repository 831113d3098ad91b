# Shared views of the camera and the viewer, relative to src/.
list(APPEND FEATURE_SOURCES
)
list(APPEND FEATURE_QML
)
