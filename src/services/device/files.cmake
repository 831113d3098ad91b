# Files of the device services, relative to src/services.
list(APPEND SERVICE_SOURCES
    device/device_identity_service.h device/device_identity_service.cpp
    device/battery_status_service.h device/battery_status_service.cpp
    device/camera_metadata_service.h device/camera_metadata_service.cpp
)
