#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "features/streaming/status/stream_status_message.h"
#include "models/json_support.h"

class CameraSwitch;
class ConnectionQuality;
class MonitorAudioService;
class OnlineVideoPlayback;
class StationLights;
class StationMonitoring;

/**
 * Builds the status the camera broadcasts from what its units know at that moment: the viewers, the connection
 * quality (each status records a sample of it for the quality overlay), the battery, the monitoring levels, the
 * lights, the camera, the online video, the last command, the sounds and the image settings in force. The battery
 * is read only when the status asks for it; a battery that cannot be read keeps the last level known (100 before any).
 *
 * Lives on the UI thread, owned by the camera screen, which sends what it builds.
 */
class StationStatusBuilder
{
public:
    struct Sources
    {
        std::function<BabyMonitorSettings()> settings; ///< the active monitor settings
        std::function<std::optional<int>()> readBattery; ///< the battery's level now; none when unknown
        std::function<int()> viewerCount; ///< the viewer peers
        std::function<QList<ActiveViewerInfo>()> viewerDetails;
        ConnectionQuality &quality;
        const StationMonitoring &monitoring;
        const StationLights &lights;
        const CameraSwitch &camera;
        std::function<Json()> cameras; ///< one summary per camera in the platform's order
        const OnlineVideoPlayback &onlineVideo;
        std::function<QString()> lastCommand;
        const MonitorAudioService &audio;
        std::function<bool()> supportsBackgroundAudio;
        std::function<StreamVideoSettings()> imageSettings; ///< in force, not as stored
        std::function<QList<LullabyTrack>()> lullabies;
    };

    explicit StationStatusBuilder(Sources sources)
        : _sources(std::move(sources))
    {
    }

    /// One status with the microphone's `soundLevel`; `refreshBattery` reads the battery first.
    StreamStatusMessage build(double soundLevel, bool refreshBattery);
    /// The battery level of the last status (or 100 before the battery was read).
    int batteryPercent() const { return _batteryPercent; }

private:
    Sources _sources;
    int _batteryPercent = 100;
};
