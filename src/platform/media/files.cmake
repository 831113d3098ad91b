# Files of the media engine, relative to src/platform.
list(APPEND MEDIA_SOURCES
    media/gst_post.h
    media/gst_problem.h
    media/media_runtime.h media/media_runtime.cpp
    media/capture_profile.h media/capture_profile.cpp
    media/media_device_info.h
    media/media_devices.h media/media_devices.cpp
    media/test_ball.h media/test_ball.cpp
    media/ice_candidate.h
    media/session_description_check.h media/session_description_check.cpp
    media/encoded_feed.h media/encoded_feed.cpp
    media/still_frame_encoder.h media/still_frame_encoder.cpp
    media/video_frame_sink.h media/video_frame_sink.cpp
    media/level_reading.h media/level_reading.cpp
    media/capture_pipeline.h media/capture_pipeline.cpp
    media/webrtc_stats.h media/webrtc_stats.cpp
    media/webrtc_peer.h media/webrtc_peer.cpp
    media/camera_peer.h media/camera_peer.cpp
    media/viewer_peer.h media/viewer_peer.cpp
    media/recorder_input.h media/recorder_input.cpp
    media/stream_recorder.h media/stream_recorder.cpp
)
