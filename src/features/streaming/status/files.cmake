# The status the camera broadcasts, the connection quality and the outgoing rates; relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/status/stream_status_message.h features/streaming/status/stream_status_message.cpp
    features/streaming/status/station_status_builder.h features/streaming/status/station_status_builder.cpp
    features/streaming/status/connection_quality.h
    features/streaming/status/stream_statistics_model.h features/streaming/status/stream_statistics_model.cpp
)
list(APPEND FEATURE_QML
    features/streaming/status/StreamStatisticsView.qml
    features/streaming/status/TelemetryBar.qml
    features/streaming/status/TelemetryMeters.qml
)
