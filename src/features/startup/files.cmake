# Files of the startup screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/startup/core_foreign.h
    features/startup/intro_timer.h features/startup/intro_timer.cpp
    features/startup/startup_gate_state.h features/startup/startup_gate_state.cpp
    features/startup/app_language.h features/startup/app_language.cpp
    features/startup/app_shell.h features/startup/app_shell.cpp
    features/startup/app_bootstrap.h features/startup/app_bootstrap.cpp
    features/startup/startup_warm_up.h features/startup/startup_warm_up.cpp
)
list(APPEND FEATURE_QML
    features/startup/StartupGate.qml
    features/startup/BrandIntroScreen.qml
    features/startup/FriendlyStartupMark.qml
    features/startup/FloatingIntroIcon.qml
    features/startup/StartupFeatureCard.qml
)
