# Files of the stream-server client (the cloud API client), relative to src/services.
list(APPEND SERVICE_SOURCES
    server/stream_route.h server/stream_route.cpp
    server/event_log_entry.h server/event_log_entry.cpp
    server/server_api_error.h
    server/server_api.h server/server_api.cpp
)
