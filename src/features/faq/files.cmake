# Files of the faq screens, relative to src/.
list(APPEND FEATURE_SOURCES
    features/faq/faq_items.h features/faq/faq_items.cpp
    features/faq/faq_screen_state.h features/faq/faq_screen_state.cpp
)
list(APPEND FEATURE_QML
    features/faq/FaqScreen.qml
    features/faq/FaqTile.qml
    features/faq/FaqEmptyState.qml
)
list(APPEND FEATURE_ASSETS assets/icons/question_answer.svg assets/icons/search_off.svg)
