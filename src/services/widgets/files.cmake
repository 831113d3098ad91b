# Files of the widgets services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
