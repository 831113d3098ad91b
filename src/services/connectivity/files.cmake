# Files of the connectivity services, relative to src/services.
list(APPEND SERVICE_SOURCES
    connectivity/capture_whip_peer_connection.h connectivity/capture_whip_peer_connection.cpp
    connectivity/custom_whip_publisher.h connectivity/custom_whip_publisher.cpp
    connectivity/direct_connection_info.h connectivity/direct_connection_info.cpp
    connectivity/direct_connection_service.h connectivity/direct_connection_service.cpp
    connectivity/whip_error.h
    connectivity/whip_peer_connection.h
)
