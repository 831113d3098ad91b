# Files of the camera station's screens, relative to src/: one folder per unit of the screen, each listing its own
# files.
foreach(unit IN ITEMS session carriers status viewers routes monitoring commands capture sheets settings help)
    include(${CMAKE_CURRENT_LIST_DIR}/${unit}/files.cmake)
endforeach()
