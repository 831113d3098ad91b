#include "features/viewer/status/connection_status_history.h"

QList<qreal> ConnectionStatusHistory::scores() const
{
    QList<qreal> scores;
    scores.reserve(_qualitySamples.size());
    for (const QualitySample &sample : _qualitySamples)
        scores.append(sample.score);
    return scores;
}

void ConnectionStatusHistory::_recordQualitySample()
{
    appendQualitySample(_qualitySamples, QualitySample { qualityScoreForLabel(_connectionStatus) });
}
