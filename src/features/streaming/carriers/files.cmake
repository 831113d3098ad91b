# The carriers of the signalling, the cloud relay and the LAN server, and claiming the cloud route again; relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/carriers/cloud_reclaim_schedule.h features/streaming/carriers/cloud_reclaim_schedule.cpp
    features/streaming/carriers/station_carriers.h features/streaming/carriers/station_carriers.cpp
    features/streaming/carriers/cloud_route.h features/streaming/carriers/cloud_route.cpp
    features/streaming/carriers/station_signal_router.h features/streaming/carriers/station_signal_router.cpp
)
