# Files of the monitor_history screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/monitor_history/event_timeline.h features/monitor_history/event_timeline.cpp
    features/monitor_history/event_day_list.h features/monitor_history/event_day_list.cpp
    features/monitor_history/event_calendar.h features/monitor_history/event_calendar.cpp
    features/monitor_history/event_totals.h
    features/monitor_history/event_timeline_state.h features/monitor_history/event_timeline_state.cpp
    features/monitor_history/monitor_event_history_state.h features/monitor_history/monitor_event_history_state.cpp
)
list(APPEND FEATURE_QML
    features/monitor_history/MonitorEventHistoryScreen.qml
    features/monitor_history/HistoryPanel.qml
    features/monitor_history/HistoryAvatar.qml
    features/monitor_history/HistoryLegendDot.qml
    features/monitor_history/HistoryHeaderCard.qml
    features/monitor_history/HistoryPeriodSelector.qml
    features/monitor_history/EventTimelineChart.qml
    features/monitor_history/TimelineBucketColumn.qml
    features/monitor_history/TimelineBar.qml
    features/monitor_history/DayDetailsPanel.qml
    features/monitor_history/EventTile.qml
    features/monitor_history/DayPickerSheet.qml
    features/monitor_history/CalendarCard.qml
    features/monitor_history/CalendarDayCell.qml
)
# The history's own icons, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/insights.svg assets/icons/equalizer.svg assets/icons/directions_run.svg assets/icons/calendar_today.svg
)
