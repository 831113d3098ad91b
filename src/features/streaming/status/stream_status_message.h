#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "models/baby_monitor_settings.h"
#include "models/json_support.h"
#include "models/lullaby_track.h"
#include "models/stream_video_settings.h"
#include "services/signaling/active_viewer_info.h"

/**
 * The camera's status message: everything one status reports, gathered by the camera screen at one send, and
 * the message itself with every key present in its fixed order (viewers read it by position-independent keys,
 * but the browser page and the tests compare the whole shape).
 */
struct StreamStatusMessage
{
    int viewers = 0;
    QList<ActiveViewerInfo> viewerDetails;
    QString quality;
    BabyMonitorSettings settings; ///< the active settings at the send
    QDateTime streamTime; ///< the camera's wall clock at the send
    bool use24HourClock = true;
    int batteryPercent = 100;
    double soundLevel = 0;
    double soundThreshold = 0.35;
    double motionScore = 0;
    double dangerZoneScore = 0;
    bool nightMode = false;
    bool lightOn = false;
    bool screenLightOn = false;
    bool screenBlackout = false;
    bool selfieMode = false;
    Json cameras = Json::array();
    std::optional<QString> selectedCameraDeviceId;
    std::optional<QString> activeYoutubeVideoId;
    std::optional<QString> activeYoutubeUrl;
    Json activeYoutubeErrorCode; ///< null when none
    std::optional<QString> activeYoutubeErrorMessage;
    bool activeYoutubeRepeat = false;
    QString lastCommand;
    bool whiteNoisePlaying = false;
    bool lullabyPlaying = false;
    bool supportsBackgroundAudio = true;
    StreamVideoSettings streamVideoSettings; ///< the image settings in force
    QList<LullabyTrack> lullabies;

    /// 1 − the sensitivity limited to 0.05..0.95.
    static double thresholdForSensitivity(double sensitivity);

    Json toJson() const;
};
