# Files of the permission services, relative to src/services.
list(APPEND SERVICE_SOURCES
    permissions/media_permissions.h permissions/media_permissions.cpp
)
