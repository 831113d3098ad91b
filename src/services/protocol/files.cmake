# Files of the protocol services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
