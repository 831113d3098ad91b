# Files of the streaming screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/stream_statistics_model.h features/streaming/stream_statistics_model.cpp
)
list(APPEND FEATURE_QML
)
