# What the viewer knows of the link and the camera: the status record and its reader, the connection label
# and its samples, the receive rates and the watchdog, the status pill; relative to src/.
list(APPEND FEATURE_SOURCES
    features/viewer/status/camera_status_reader.h features/viewer/status/camera_status_reader.cpp
    features/viewer/status/camera_status_record.h
    features/viewer/status/connection_status_history.h features/viewer/status/connection_status_history.cpp
    features/viewer/status/receive_rate_meter.h features/viewer/status/receive_rate_meter.cpp
    features/viewer/status/receive_watchdog.h features/viewer/status/receive_watchdog.cpp
    features/viewer/status/viewer_status_pill.h features/viewer/status/viewer_status_pill.cpp
)
