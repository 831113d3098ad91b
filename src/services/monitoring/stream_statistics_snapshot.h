#pragma once

/// The camera's outgoing rates, summed over all viewers, in kilobits per second (1 kbit = 1000 bits).
struct StreamStatisticsSnapshot
{
    double audioKbps = 0.0;
    double videoKbps = 0.0;

    bool operator==(const StreamStatisticsSnapshot &other) const = default;
};
