#pragma once

#include <optional>

#include <QtGlobal>

#include "services/monitoring/stream_statistics_snapshot.h"

/**
 * Turns the camera's running totals of bytes sent (summed over all viewers) into kilobits per second since the
 * previous measurement. The times are milliseconds of the caller's clock.
 */
class OutboundStatsMeter
{
public:
    /// A drop in a total (a viewer left) counts as nothing sent; more than this between two samples is not believed.
    static constexpr qint64 kMaxByteDelta = 4'294'967'296LL;

    /**
     * Both totals 0 (no viewer, or no statistics) change nothing, so the last rates stay. Otherwise the new rates
     * when an earlier measurement exists and time has passed since it, else none; either way the totals and the
     * time become the reference for the next call.
     */
    std::optional<StreamStatisticsSnapshot> update(qint64 audioBytesSent, qint64 videoBytesSent, qint64 nowMs);

private:
    qint64 _lastAudioBytesSent = 0;
    qint64 _lastVideoBytesSent = 0;
    std::optional<qint64> _lastOutboundStatsAt;
};
