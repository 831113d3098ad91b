# Files of the connectivity services, relative to src/services.
list(APPEND SERVICE_SOURCES
    connectivity/direct_connection_info.h connectivity/direct_connection_info.cpp
    connectivity/direct_connection_service.h connectivity/direct_connection_service.cpp
)
