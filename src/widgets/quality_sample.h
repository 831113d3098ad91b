#pragma once

#include <QList>
#include <QString>

/// One point of the connection-quality chart: the score (0..1) of the label at the moment it was recorded.
struct QualitySample
{
    double score = 0;

    bool operator==(const QualitySample &other) const = default;
};

/// How many samples a quality history keeps: the chart shows the last 72.
inline constexpr int kQualityHistoryLimit = 72;

/**
 * The score of a quality label, by the first word (case-insensitive) that occurs in it: "good", "live" or "ready"
 * 1.0; "disconnected" 0.32 (tested before "connected", which it contains); "connected" or "completed" 1.0;
 * "connecting" or "checking" 0.58; "weak" 0.32; "failed" or "error" 0.08; anything else 0.45.
 */
double qualityScoreForLabel(const QString &label);

/// Appends a sample and drops the oldest ones beyond the limit, so the history holds the newest 72 in order.
void appendQualitySample(QList<QualitySample> &history, QualitySample sample);
/// The history's scores, oldest first, as the quality chart draws them.
QList<qreal> qualityScores(const QList<QualitySample> &history);
