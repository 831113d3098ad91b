# Files of the storage services, relative to src/services.
list(APPEND SERVICE_SOURCES
    storage/capture_storage_service.h storage/capture_storage_service.cpp
)
