# Files of the permissions services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
