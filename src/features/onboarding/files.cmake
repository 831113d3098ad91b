# Files of the onboarding screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/onboarding/onboarding_screen_state.h features/onboarding/onboarding_screen_state.cpp
)
list(APPEND FEATURE_QML
    features/onboarding/OnboardingScreen.qml
    features/onboarding/AnimatedSlideIcon.qml
)
