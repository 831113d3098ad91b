# Files of the connectivity services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
