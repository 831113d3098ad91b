# Files of the routing services, relative to src/services.
list(APPEND SERVICE_SOURCES
    routing/routing_region.h routing/routing_region.cpp
    routing/routing_region_service.h routing/routing_region_service.cpp
)
