# The alerts: their evaluation and actions, the alerts sheet and the alert meters; relative to src/.
list(APPEND FEATURE_SOURCES
    features/viewer/alerts/viewer_alert_evaluator.h features/viewer/alerts/viewer_alert_evaluator.cpp
    features/viewer/alerts/viewer_alert_actions.h features/viewer/alerts/viewer_alert_actions.cpp
    features/viewer/alerts/viewer_alerts_sheet_state.h features/viewer/alerts/viewer_alerts_sheet_state.cpp
)
list(APPEND FEATURE_QML
    features/viewer/alerts/AlertMeter.qml
    features/viewer/alerts/ViewerTelemetryBar.qml
    features/viewer/alerts/ViewerTelemetryMeters.qml
    features/viewer/alerts/ViewerAlertsSheet.qml
)
# Icons of the alerts sheet and the colour picker, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/radar.svg assets/icons/palette.svg
)
