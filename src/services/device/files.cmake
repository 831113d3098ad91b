# Files of the device services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
