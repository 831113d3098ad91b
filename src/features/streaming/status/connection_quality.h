#pragma once

#include <QList>
#include <QString>

#include "widgets/quality_sample.h"

/**
 * The camera's connection-quality label ("Starting", "Ready", "Local only", a viewer peer's connection state …) and
 * its history for the quality overlay: one sample of the label's score each time the camera records one (each
 * status, each change of a viewer's connection, a viewer leaving). The history keeps its newest samples only.
 */
class ConnectionQuality
{
public:
    explicit ConnectionQuality(QString label)
        : _label(std::move(label))
    {
    }

    const QString &label() const { return _label; }
    void setLabel(const QString &label) { _label = label; }
    void record() { appendQualitySample(_history, QualitySample { qualityScoreForLabel(_label) }); }
    const QList<QualitySample> &history() const { return _history; }
    /// The scores of the history, oldest first.
    QList<qreal> scores() const { return qualityScores(_history); }

private:
    QString _label;
    QList<QualitySample> _history;
};
