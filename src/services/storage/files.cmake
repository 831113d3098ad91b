# Files of the storage services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
