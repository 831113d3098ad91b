# Files of the casting services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
