#pragma once

#include <optional>

#include <QList>
#include <QVariantMap>

/// What one telemetry sample found over all viewer connections.
struct TelemetrySample
{
    double motion = 0.0;     ///< 0..1, estimated from the frames and bytes sent since the previous sample
    double soundLevel = 0.0; ///< 0..1, the camera microphone's level
    qint64 audioBytesSent = 0; ///< running totals summed over the viewers
    qint64 videoBytesSent = 0;
    bool statsUnavailable = false; ///< some viewer's statistics could not be read

    bool operator==(const TelemetrySample &other) const = default;
};

/**
 * Estimates activity and loudness from the viewers' W3C-style statistics reports. It keeps the totals seen at the
 * previous sample, shared by every caller (the 5-second monitoring step and each status build), so each delta covers
 * the time since the previous sample of either.
 *
 * Only the camera's own sending counts: the microphone ("media-source") and the streams it sends ("outbound-rtp").
 * A viewer's talk-back arrives as "inbound-rtp" (with its level) and its own sending as "remote-outbound-rtp"; taken
 * in, the parent's voice would raise sound alerts and the viewer's upload would pass for the camera's.
 */
class PeerTelemetry
{
public:
    static constexpr qint64 kMaxFrameDelta = 300;
    static constexpr qint64 kMaxByteDelta = 3'000'000;
    static constexpr double kFrameWeight = 0.35;
    static constexpr double kByteWeight = 0.65;

    /// One entry per viewer: its reports, or none when they could not be read. No viewer: (0, 0), counters kept.
    TelemetrySample sample(const QList<std::optional<QList<QVariantMap>>> &peerReports);

    qint64 lastFramesSent() const { return _lastFramesSent; }
    qint64 lastBytesSent() const { return _lastBytesSent; }
    double lastTotalAudioEnergy() const { return _lastTotalAudioEnergy; }
    double lastTotalSamplesDuration() const { return _lastTotalSamplesDuration; }

private:
    qint64 _lastFramesSent = 0;
    qint64 _lastBytesSent = 0;
    double _lastTotalAudioEnergy = 0.0;
    double _lastTotalSamplesDuration = 0.0;
};
