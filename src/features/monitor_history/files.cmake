# Files of the monitor_history screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/monitor_history/monitor_event_history_state.h features/monitor_history/monitor_event_history_state.cpp
)
list(APPEND FEATURE_QML
    features/monitor_history/MonitorEventHistoryScreen.qml
)
