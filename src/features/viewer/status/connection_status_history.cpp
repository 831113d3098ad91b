/*
 * Scores the current connection label on request and hands the collected samples to the chart as
 * plain numbers.
 */
#include "features/viewer/status/connection_status_history.h"

QList<qreal> ConnectionStatusHistory::scores() const
{
    return qualityScores(_qualitySamples);
}

void ConnectionStatusHistory::_recordQualitySample()
{
    appendQualitySample(_qualitySamples, QualitySample { qualityScoreForLabel(_connectionStatus) });
}
