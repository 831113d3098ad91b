# Sound and motion monitoring and the events it logs; relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/monitoring/station_monitoring.h features/streaming/monitoring/station_monitoring.cpp
    features/streaming/monitoring/monitor_alert_log.h features/streaming/monitoring/monitor_alert_log.cpp
)
