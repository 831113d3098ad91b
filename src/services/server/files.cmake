# Files of the server services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
