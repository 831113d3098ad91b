#include "services/local_network/lan_rate_limiter.h"

#include <QDateTime>

LanRateLimiter::LanRateLimiter()
    : _clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

bool LanRateLimiter::allow(const QString &key, int limit)
{
    const qint64 now = _clock();
    auto it = _buckets.find(key);
    if (it != _buckets.end() && it->windowEnd > now) {
        // Refusals count too, so a client that keeps hammering stays refused for the rest of the window.
        ++it->count;
        return it->count <= limit;
    }
    _buckets.insert(key, Bucket { 1, now + kWindowMs });
    if (_buckets.size() > kPruneAbove) {
        for (auto bucket = _buckets.begin(); bucket != _buckets.end();) {
            if (bucket->windowEnd <= now)
                bucket = _buckets.erase(bucket);
            else
                ++bucket;
        }
    }
    return true;
}
