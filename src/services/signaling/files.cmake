# Files of the signaling services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
