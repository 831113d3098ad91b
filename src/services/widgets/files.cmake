# Files of the home-screen widget services, relative to src/services.
list(APPEND SERVICE_SOURCES
    widgets/android_home_widget_service.h
)
