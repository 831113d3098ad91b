# Files of the signalling services, relative to src/services.
list(APPEND SERVICE_SOURCES
    signaling/signaling_error.h
    signaling/signaling_client.h signaling/signaling_client.cpp
    signaling/retry_backoff.h
    signaling/active_viewer_info.h signaling/active_viewer_info.cpp
)
