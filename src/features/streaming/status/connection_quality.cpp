/*
 * Copies each recorded sample's score into a new list, in history order.
 */
#include "features/streaming/status/connection_quality.h"

QList<qreal> ConnectionQuality::scores() const
{
    QList<qreal> scores;
    scores.reserve(_history.size());
    for (const QualitySample &sample : _history)
        scores.append(sample.score);
    return scores;
}
