/*
 * Turns one gathered status into the JSON object sent to viewers. toJson() first builds the viewer
 * and lullaby arrays, then writes the keys, taking some values from the message's own fields and
 * others from its settings, and leaves the message unchanged. Absent optional texts are written as
 * null, so the set of keys is the same in each state.
 */
#include "features/streaming/status/stream_status_message.h"

#include <algorithm>

#include "platform/media/capture_profile.h"
#include "widgets/stream_time_format.h"

namespace {

// A text that is present but empty stays an empty string; only an absent one becomes null.
Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

} // namespace

double StreamStatusMessage::thresholdForSensitivity(double sensitivity)
{
    // Sensitivity 0.7 gives a threshold of 0.3; 1.0 is first limited to 0.95 and gives 0.05, so
    // the threshold does not reach 0 or 1.
    return 1.0 - std::clamp(sensitivity, 0.05, 0.95);
}

Json StreamStatusMessage::toJson() const
{
    Json details = Json::array();
    for (const ActiveViewerInfo &viewer : viewerDetails)
        details.push_back(viewer.toJson());
    Json lullabyList = Json::array();
    for (const LullabyTrack &track : lullabies)
        lullabyList.push_back(track.toPublicJson());

    Json status = Json::object();
    status["type"] = "status";
    status["viewers"] = viewers;
    status["viewerDetails"] = std::move(details);
    status["quality"] = quality.toStdString();
    status["streamQuality"] = settings.streamQuality().toStdString();
    status["streamQualityLabel"] = CaptureProfile::forStreamQuality(settings.streamQuality()).label.toStdString();
    status["showTimeOverlay"] = settings.showTimeOverlay();
    status["streamTimeMillis"] = streamTime.toMSecsSinceEpoch();
    status["streamTimeText"] = formatStreamTime(streamTime, use24HourClock).toStdString();
    status["batteryPercent"] = batteryPercent;
    status["soundLevel"] = soundLevel;
    status["soundThreshold"] = soundThreshold;
    status["motionScore"] = motionScore;
    // The setting is a sensitivity and has to be inverted here, while soundThreshold already
    // arrives as a threshold.
    status["motionThreshold"] = thresholdForSensitivity(settings.motionSensitivity());
    status["dangerZoneEnabled"] = settings.streamVideoSettings().dangerZoneEnabled();
    status["dangerZoneScore"] = dangerZoneScore;
    status["nightMode"] = nightMode;
    status["lightOn"] = lightOn;
    status["screenLightOn"] = screenLightOn;
    status["screenBlackout"] = screenBlackout;
    status["selfieMode"] = selfieMode;
    // A value that is not an array, such as null, goes out as an empty list.
    status["cameras"] = cameras.is_array() ? cameras : Json::array();
    status["selectedCameraDeviceId"] = textOrNull(selectedCameraDeviceId);
    status["activeYoutubeVideoId"] = textOrNull(activeYoutubeVideoId);
    status["activeYoutubeUrl"] = textOrNull(activeYoutubeUrl);
    status["activeYoutubeErrorCode"] = activeYoutubeErrorCode;
    status["activeYoutubeErrorMessage"] = textOrNull(activeYoutubeErrorMessage);
    status["activeYoutubeRepeat"] = activeYoutubeRepeat;
    status["lastCommand"] = lastCommand.toStdString();
    status["whiteNoisePlaying"] = whiteNoisePlaying;
    status["lullabyPlaying"] = lullabyPlaying;
    status["supportsBackgroundAudio"] = supportsBackgroundAudio;
    status["supportsPictureInPicture"] = true;
    // This is the message's own field, whereas dangerZoneEnabled above is read from the copy
    // inside settings, so the two can differ.
    status["streamVideoSettings"] = streamVideoSettings.toJson();
    status["selectedLullabyId"] = settings.selectedLullabyId().toStdString();
    status["lullabyVolume"] = settings.lullabyVolume();
    status["lullabies"] = std::move(lullabyList);
    return status;
}
