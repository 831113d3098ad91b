# Files of the viewer screens, relative to src/: one folder per unit of the screen, each listing its own files.
list(APPEND FEATURE_SOURCES features/app_lifecycle_state.h)
foreach(unit IN ITEMS session status controls picture alerts media share watch sheets settings)
    include(${CMAKE_CURRENT_LIST_DIR}/${unit}/files.cmake)
endforeach()
