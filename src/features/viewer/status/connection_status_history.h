#pragma once

#include <QList>
#include <QString>

#include "services/streaming/connection_labels.h"
#include "widgets/quality_sample.h"

/**
 * The viewer's connection label and the quality chart's samples. Several sources write the label (statuses,
 * peer and ICE states, tracks, still frames, a stop); only some of them score it into the samples, which keep the
 * newest 72.
 */
class ConnectionStatusHistory
{
public:
    const QString &label() const { return _connectionStatus; }
    const QList<QualitySample> &samples() const { return _qualitySamples; }
    QList<qreal> scores() const;

    void setLabel(const QString &label) { _connectionStatus = label; }
    /// Scores the current label into the samples.
    void _recordQualitySample();
    /// Sets the label and scores it.
    void setLabelAndSample(const QString &label)
    {
        setLabel(label);
        _recordQualitySample();
    }

private:
    QString _connectionStatus = ConnectionLabels::kUnknown;
    QList<QualitySample> _qualitySamples;
};
