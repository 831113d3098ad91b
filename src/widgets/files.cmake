# Shared views of the camera and the viewer, relative to src/.
list(APPEND FEATURE_SOURCES
    widgets/quality_sample.h widgets/quality_sample.cpp
    widgets/stream_time_format.h widgets/stream_time_format.cpp
)
list(APPEND FEATURE_QML
)
