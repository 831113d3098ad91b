# Files of the protocol services, relative to src/services.
list(APPEND SERVICE_SOURCES
    protocol/client_device_info.h
    protocol/app_build_info.h
    protocol/velmora_protocol.h protocol/velmora_protocol.cpp
)
