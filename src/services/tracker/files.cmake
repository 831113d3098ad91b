# Files of the tracker services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
