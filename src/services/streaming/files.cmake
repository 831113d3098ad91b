# Files of the streaming services, relative to src/services.
list(APPEND SERVICE_SOURCES
    streaming/pairing_link_query.h streaming/pairing_link_query.cpp
    streaming/pairing_payload_builder.h streaming/pairing_payload_builder.cpp
    streaming/pairing_payload_reader.h streaming/pairing_payload_reader.cpp
    streaming/parsed_pairing.h
    streaming/connection_labels.h
    streaming/peer_connection_setup.h streaming/peer_connection_setup.cpp
)
