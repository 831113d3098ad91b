# Files of the platform services, relative to src/services.
list(APPEND SERVICE_SOURCES
    platform/background_mode_service.h platform/background_mode_service.cpp
)
