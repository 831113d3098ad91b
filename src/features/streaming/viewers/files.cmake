# The viewer connections: admission, peers, talk-back, the still frames and the active-viewers sheet; relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/viewers/stream_viewer_handler.h
    features/streaming/viewers/stream_viewer_connections.h features/streaming/viewers/stream_viewer_connections.cpp
    features/streaming/viewers/viewer_approval_request.h
    features/streaming/viewers/viewer_approvals.h features/streaming/viewers/viewer_approvals.cpp
    features/streaming/viewers/viewer_admission.h features/streaming/viewers/viewer_admission.cpp
    features/streaming/viewers/viewer_peers.h features/streaming/viewers/viewer_peers.cpp
    features/streaming/viewers/still_frame_broadcast.h features/streaming/viewers/still_frame_broadcast.cpp
    features/streaming/viewers/talk_back_choice.h features/streaming/viewers/talk_back_choice.cpp
    features/streaming/viewers/viewer_roster.h features/streaming/viewers/viewer_roster.cpp
    features/streaming/viewers/active_viewers_model.h features/streaming/viewers/active_viewers_model.cpp
)
list(APPEND FEATURE_QML
    features/streaming/viewers/ActiveViewersSheet.qml
    features/streaming/viewers/ViewerApprovalDialog.qml
)
