/*
 * Derives audio and video bit rates from growing byte totals by remembering the totals and time of
 * the previous accepted call.
 */
#include "services/monitoring/outbound_stats_meter.h"

#include <algorithm>

namespace {

double kbpsOf(qint64 bytesNow, qint64 bytesBefore, double seconds)
{
    // Bytes become bits, then kilobits per second: 250,000 bytes over 2 seconds give 1000.
    const qint64 delta = std::clamp(bytesNow - bytesBefore, qint64(0), OutboundStatsMeter::kMaxByteDelta);
    return double(delta) * 8.0 / seconds / 1000.0;
}

} // namespace

std::optional<StreamStatisticsSnapshot> OutboundStatsMeter::update(qint64 audioBytesSent, qint64 videoBytesSent, qint64 nowMs)
{
    if (audioBytesSent == 0 && videoBytesSent == 0)
        return std::nullopt;
    std::optional<StreamStatisticsSnapshot> snapshot;
    if (_lastOutboundStatsAt) {
        const double seconds = double(nowMs - *_lastOutboundStatsAt) / 1000.0;
        // Guards the division when the clock stood still or went back.
        if (seconds > 0) {
            snapshot = StreamStatisticsSnapshot{kbpsOf(audioBytesSent, _lastAudioBytesSent, seconds),
                kbpsOf(videoBytesSent, _lastVideoBytesSent, seconds)};
        }
    }
    _lastOutboundStatsAt = nowMs;
    _lastAudioBytesSent = audioBytesSent;
    _lastVideoBytesSent = videoBytesSent;
    return snapshot;
}
