#pragma once

#include <functional>

#include <QHash>
#include <QString>

/**
 * Fixed one-second windows per key. The first request of a key opens a window; every request inside it counts,
 * refused ones too, and is allowed while the count is at most the limit. The map is pruned of ended windows only
 * when it grows beyond kPruneAbove keys.
 */
class LanRateLimiter
{
public:
    using Clock = std::function<qint64()>; ///< milliseconds since the epoch

    static constexpr qint64 kWindowMs = 1000;
    static constexpr int kPruneAbove = 512;

    struct Bucket
    {
        int count = 0;
        qint64 windowEnd = 0;
    };

    LanRateLimiter();

    bool allow(const QString &key, int limit);
    void setClock(Clock clock) { _clock = std::move(clock); }
    qint64 now() const { return _clock(); }

    qsizetype bucketCount() const { return _buckets.size(); }
    Bucket bucket(const QString &key) const { return _buckets.value(key); }

private:
    Clock _clock;
    QHash<QString, Bucket> _buckets;
};
