# The route switches, the routes sheet and its dialogs; relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/routes/route_question.h
    features/streaming/routes/stream_route_switches.h features/streaming/routes/stream_route_switches.cpp
)
list(APPEND FEATURE_QML
    features/streaming/routes/RouteBadge.qml
    features/streaming/routes/RouteDialog.qml
    features/streaming/routes/RoutesSheet.qml
)
# The icons of the routes, their dialogs and help pages, served at qrc:/assets/icons/...
list(APPEND FEATURE_ASSETS
    assets/icons/arrow_back.svg assets/icons/arrow_forward.svg assets/icons/check.svg assets/icons/close.svg
    assets/icons/cloud.svg assets/icons/computer.svg assets/icons/desktop_windows.svg assets/icons/devices.svg
    assets/icons/devices_other.svg assets/icons/dns.svg assets/icons/edit_location.svg assets/icons/help_outline.svg
    assets/icons/lan.svg assets/icons/lightbulb.svg assets/icons/link_off.svg assets/icons/public.svg
    assets/icons/router.svg assets/icons/smartphone.svg assets/icons/tag.svg assets/icons/videocam.svg
    assets/icons/videocam_off.svg assets/icons/wifi_tethering.svg assets/icons/wifi_tethering_error.svg
)
