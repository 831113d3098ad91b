#pragma once

#include <QString>

/**
 * Capture size and frame rate chosen by a stream quality. Every capture is scaled and re-timed to exactly these
 * caps, so the encoders never see a device change.
 */
struct CaptureProfile
{
    int width = 1280;
    int height = 720;
    int framesPerSecond = 24;
    QString label = QStringLiteral("Balanced 720p/24fps");
    int videoBitrateKbps = 1500;

    /// "dataSaver" and "high" have their own profiles; any other value gives the balanced one.
    static CaptureProfile forStreamQuality(const QString &streamQuality);

    bool operator==(const CaptureProfile &other) const = default;
};
