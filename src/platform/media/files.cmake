# Files of the media engine, relative to src/platform.
list(APPEND MEDIA_SOURCES
)
