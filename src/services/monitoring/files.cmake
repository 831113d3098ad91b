# Files of the monitoring services, relative to src/services.
list(APPEND SERVICE_SOURCES
    monitoring/monitor_alert_type.h
    monitoring/monitor_alert.h monitoring/monitor_alert.cpp
    monitoring/monitor_event_detector.h monitoring/monitor_event_detector.cpp
    monitoring/stream_statistics_snapshot.h
    monitoring/motion_frame_sample.h monitoring/motion_frame_sample.cpp
    monitoring/motion_difference.h monitoring/motion_difference.cpp
    monitoring/peer_telemetry.h monitoring/peer_telemetry.cpp
    monitoring/outbound_stats_meter.h monitoring/outbound_stats_meter.cpp
    monitoring/monitoring_step.h monitoring/monitoring_step.cpp
)
