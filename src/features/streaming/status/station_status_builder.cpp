/*
 * Gathers one status from the callbacks and unit references in the sources, which are asked afresh
 * on each call, so the result is a snapshot of that moment. The battery level is the one value the
 * builder itself keeps between calls. A build also adds a sample to the shared quality history, so
 * it is not a pure read. The sound level is passed in by the caller, which turns the result into
 * JSON.
 */
#include "features/streaming/status/station_status_builder.h"

#include "features/streaming/capture/camera_switch.h"
#include "features/streaming/capture/station_lights.h"
#include "features/streaming/commands/online_video_playback.h"
#include "features/streaming/monitoring/station_monitoring.h"
#include "features/streaming/status/connection_quality.h"
#include "services/audio/monitor_audio_service.h"
#include "widgets/stream_time_format.h"

StreamStatusMessage StationStatusBuilder::build(double soundLevel, bool refreshBattery)
{
    StreamStatusMessage status;
    status.use24HourClock = systemUses24HourClock();
    status.streamTime = QDateTime::currentDateTime();
    status.soundLevel = soundLevel;

    // A failed read keeps the old level: after 80, an empty result still reports 80. Without a
    // refresh the callback is not run at all.
    if (refreshBattery) {
        if (const std::optional<int> level = _sources.readBattery())
            _batteryPercent = *level;
    }
    // One sample per build, so a status that is built but not sent still adds to the history.
    _sources.quality.record();

    status.viewers = _sources.viewerCount();
    status.viewerDetails.append(_sources.viewerDetails());
    status.quality = _sources.quality.label();
    status.settings = _sources.settings();
    status.batteryPercent = _batteryPercent;

    const StationMonitoring &monitoring = _sources.monitoring;
    status.soundThreshold = monitoring.soundThreshold();
    status.motionScore = monitoring.motionScore();
    status.dangerZoneScore = monitoring.dangerZoneScore();

    const StationLights &lights = _sources.lights;
    status.nightMode = lights.nightMode();
    status.lightOn = lights.lightOn();
    status.screenLightOn = lights.screenLightOn();
    status.screenBlackout = lights.screenBlackout();

    status.selfieMode = _sources.camera.selfieMode();
    status.cameras = _sources.cameras();
    status.selectedCameraDeviceId = _sources.camera.selectedDeviceId();

    const OnlineVideoPlayback &video = _sources.onlineVideo;
    status.activeYoutubeVideoId = video.videoId();
    status.activeYoutubeUrl = video.url();
    status.activeYoutubeErrorCode = video.errorCode();
    status.activeYoutubeErrorMessage = video.errorMessage();
    status.activeYoutubeRepeat = video.repeat();

    status.lastCommand = _sources.lastCommand();
    status.whiteNoisePlaying = _sources.audio.whiteNoisePlaying();
    status.lullabyPlaying = _sources.audio.lullabyPlaying();
    status.supportsBackgroundAudio = _sources.supportsBackgroundAudio();
    status.streamVideoSettings = _sources.imageSettings();
    status.lullabies = _sources.lullabies();
    return status;
}
