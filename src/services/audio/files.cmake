# Files of the audio services, relative to src/services.
list(APPEND SERVICE_SOURCES
)
