# Files of the audio services, relative to src/services.
list(APPEND SERVICE_SOURCES
    audio/audio_playback_error.h
    audio/media_backend.h
    audio/builtin_sound_files.h audio/builtin_sound_files.cpp
    audio/looping_audio_player.h audio/looping_audio_player.cpp
    audio/alert_sound_player.h audio/alert_sound_player.cpp
    audio/monitor_audio_service.h audio/monitor_audio_service.cpp
    audio/sound_meter_service.h audio/sound_meter_service.cpp
)
