# Files of the watch bridge, relative to src/services.
list(APPEND SERVICE_SOURCES
    watch/watch_bridge_service.h watch/watch_bridge_service.cpp
)
