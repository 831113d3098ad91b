# Files of the monitoring services, relative to src/services.
list(APPEND SERVICE_SOURCES
    monitoring/monitor_alert_type.h
    monitoring/monitor_alert.h monitoring/monitor_alert.cpp
    monitoring/monitor_event_detector.h monitoring/monitor_event_detector.cpp
)
