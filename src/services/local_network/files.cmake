# Files of the local_network services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
