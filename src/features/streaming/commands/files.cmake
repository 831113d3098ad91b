# The monitor commands of viewers, the sleep timers of the sounds and the online video; relative to src/.
list(APPEND FEATURE_SOURCES
    features/streaming/commands/monitor_command_dispatch.h features/streaming/commands/monitor_command_dispatch.cpp
    features/streaming/commands/last_monitor_command.h
    features/streaming/commands/sound_sleep_timers.h features/streaming/commands/sound_sleep_timers.cpp
    features/streaming/commands/online_video_link.h features/streaming/commands/online_video_link.cpp
    features/streaming/commands/online_video_playback.h features/streaming/commands/online_video_playback.cpp
)
list(APPEND FEATURE_QML
    features/streaming/commands/OnlineVideoOverlay.qml
)
