# The viewer screen's state and its life: the route by connection method, the peers, the commands to the
# camera, the gate on flooding messages and the saved camera's thumbnail; relative to src/.
list(APPEND FEATURE_SOURCES
    features/viewer/session/viewer_screen_state.h features/viewer/session/viewer_screen_state.cpp
    features/viewer/session/viewer_screen_session.h features/viewer/session/viewer_screen_session.cpp
    features/viewer/session/viewer_screen_options.h
    features/viewer/session/viewer_route.h features/viewer/session/viewer_route.cpp
    features/viewer/session/viewer_peer_holder.h features/viewer/session/viewer_peer_holder.cpp
    features/viewer/session/monitor_command_sender.h features/viewer/session/monitor_command_sender.cpp
    features/viewer/session/latest_message_gate.h features/viewer/session/latest_message_gate.cpp
    features/viewer/session/history_thumbnail.h features/viewer/session/history_thumbnail.cpp
)
list(APPEND FEATURE_QML
    features/viewer/session/ViewerPage.qml
    features/viewer/session/ViewerScreen.qml
    features/viewer/session/ViewerConnectingStatus.qml
    features/viewer/session/ViewerPlaybackPage.qml
)
