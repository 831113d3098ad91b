#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QVariantMap>

/**
 * The bit rates at which the viewer receives sound and picture, from the byte totals of successive statistics
 * samples of its peer connection. The first sample only sets the totals; a new peer starts from zero, which the
 * clamp turns into 0 kbit/s for one sample.
 */
class ReceiveRateMeter
{
public:
    /// Bytes beyond this between two samples count as this many.
    static constexpr double kMaxByteDelta = 4294967296.0;

    /// Takes one sample's reports ("kind" else "mediaType"; "bytesReceived" as a number or numeric text; the last
    /// report of a kind counts) at `now`.
    void sample(const QList<QVariantMap> &reports, const QDateTime &now);

    double audioKbps() const { return _audioKbps; }
    double videoKbps() const { return _videoKbps; }
    qint64 lastAudioBytesReceived() const { return _lastAudioBytesReceived; }
    qint64 lastVideoBytesReceived() const { return _lastVideoBytesReceived; }
    const std::optional<QDateTime> &lastStatsAt() const { return _lastStatsAt; }

private:
    qint64 _lastAudioBytesReceived = 0;
    qint64 _lastVideoBytesReceived = 0;
    std::optional<QDateTime> _lastStatsAt;
    double _audioKbps = 0;
    double _videoKbps = 0;
};
