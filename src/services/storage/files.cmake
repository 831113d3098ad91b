# Files of the storage services, relative to src/services.
list(APPEND SERVICE_SOURCES
    storage/capture_storage_service.h storage/capture_storage_service.cpp
    storage/capture_file_names.h storage/capture_file_names.cpp
)
