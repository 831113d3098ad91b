#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "models/stream_video_settings.h"
#include "services/signaling/active_viewer_info.h"

/// One of the camera's cameras as its status lists it.
struct CameraSummary
{
    QString deviceId;
    QString label = QStringLiteral("Camera");
    QString details;
    QString rawLabel;
    QString facing;
    bool selfie = false;
    bool current = false;

    /// {"deviceId", "label", "details", "rawLabel", "facing", "selfie", "current"} for the views.
    QVariantMap toVariantMap() const;
    bool operator==(const CameraSummary &other) const = default;
};

/**
 * What the viewer knows of the camera from its status messages, with the values a fresh screen starts from. The
 * connection label and the lullaby list are kept by their own units.
 */
struct CameraStatusRecord
{
    QString streamQualityLabel;
    bool showTimeOverlay = true;
    std::optional<QString> activeYoutubeVideoId;
    std::optional<QString> activeYoutubeUrl;
    std::optional<QString> activeYoutubeErrorMessage;
    bool activeYoutubeRepeat = false;
    std::optional<qint64> streamTimeMillis; ///< the camera's clock, epoch milliseconds
    std::optional<QDateTime> streamTimeReceivedAt; ///< local time at which streamTimeMillis arrived
    std::optional<int> batteryPercent;
    std::optional<int> viewerCount;
    QList<ActiveViewerInfo> activeViewers;
    bool selfieMode = false;
    QList<CameraSummary> cameras;
    double soundLevel = 0;
    double motionScore = 0;
    double soundThreshold = 0.35;
    double motionThreshold = 0.45;
    bool whiteNoisePlaying = false;
    bool lullabyPlaying = false;
    bool nightLightActive = false;
    StreamVideoSettings streamVideoSettings;

    bool operator==(const CameraStatusRecord &other) const = default;
};
