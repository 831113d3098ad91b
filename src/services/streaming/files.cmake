# Files of the streaming services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
