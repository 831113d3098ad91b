# Files of the routing services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
