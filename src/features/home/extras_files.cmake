# The home's first-run coach and review prompt, relative to src/.
list(APPEND FEATURE_SOURCES
    features/home/home_coach.h features/home/home_coach.cpp
    features/home/home_coach_geometry.h features/home/home_coach_geometry.cpp
    features/home/review_prompt.h features/home/review_prompt.cpp
)
list(APPEND FEATURE_QML
    features/home/HomeCoachOverlay.qml
    features/home/ReviewDialogs.qml
)
list(APPEND FEATURE_ASSETS assets/icons/mail.svg)
