# Files of the casting services, relative to src/services.
list(APPEND SERVICE_SOURCES
    casting/baby_cast_kind.h casting/baby_cast_kind.cpp
    casting/baby_cast_target.h casting/baby_cast_target.cpp
    casting/baby_cast_result.h
    casting/baby_cast_service.h casting/baby_cast_service.cpp
    casting/cast_channel_message.h casting/cast_channel_message.cpp
    casting/cast_discovery_settings.h
    casting/cast_session.h casting/cast_session.cpp
    casting/dns_message.h casting/dns_message.cpp
    casting/mdns_client.h casting/mdns_client.cpp
    casting/mdns_target_search.h casting/mdns_target_search.cpp
    casting/dlna_target_search.h casting/dlna_target_search.cpp
)
