# Files of the monitoring services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
