# Files of the watch services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
