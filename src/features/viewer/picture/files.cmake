# The picture area: what it shows, and the still frames a LAN camera serves or pushes; relative to src/.
list(APPEND FEATURE_SOURCES
    features/viewer/picture/viewer_picture.h features/viewer/picture/viewer_picture.cpp
    features/viewer/picture/fallback_frame_poller.h features/viewer/picture/fallback_frame_poller.cpp
    features/viewer/picture/still_frame.h features/viewer/picture/still_frame.cpp
)
