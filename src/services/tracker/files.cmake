# Files of the tracker services, relative to src/services.
list(APPEND SERVICE_SOURCES
    tracker/tracker_export_text.h tracker/tracker_export_text.cpp
    tracker/tracker_export_json.h tracker/tracker_export_json.cpp
    tracker/tracker_export_archive.h tracker/tracker_export_archive.cpp
    tracker/baby_tracker_export_service.h tracker/baby_tracker_export_service.cpp
)
