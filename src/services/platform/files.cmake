# Files of the platform services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
