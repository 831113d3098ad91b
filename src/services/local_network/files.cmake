# Files of the local_network services, relative to src/services.
list(APPEND SERVICE_SOURCES
    local_network/discovered_velmora_stream.h
    local_network/discovery_error.h
    local_network/discovery_messages.h local_network/discovery_messages.cpp
    local_network/discovery_socket.h local_network/discovery_socket.cpp
    local_network/browser_viewer_page.h local_network/browser_viewer_page.cpp local_network/browser_viewer_page.html
    local_network/lan_activity_log.h local_network/lan_activity_log.cpp
    local_network/lan_hosts.h local_network/lan_hosts.cpp
    local_network/lan_http_server.h local_network/lan_http_server.cpp
    local_network/lan_rate_limiter.h local_network/lan_rate_limiter.cpp
    local_network/lan_viewer_metadata.h local_network/lan_viewer_metadata.cpp
    local_network/local_lan_server_error.h
    local_network/local_lan_server_info.h local_network/local_lan_server_info.cpp
    local_network/local_lan_stream_server.h local_network/local_lan_stream_server.cpp
    local_network/local_stream_discovery_broadcaster.h local_network/local_stream_discovery_broadcaster.cpp
    local_network/local_stream_discovery_service.h local_network/local_stream_discovery_service.cpp
)
