/*
 * Maps status labels to scores and keeps a bounded history of samples for the chart. Labels are
 * matched by substring against an ordered table, so the first matching row decides. The history is
 * trimmed from the front on each append, which keeps it oldest first.
 */
#include "widgets/quality_sample.h"

double qualityScoreForLabel(const QString &label)
{
    // Order matters: "disconnected" contains "connected", and "Connecting" must not read as connected.
    struct Row
    {
        const char *word;
        double score;
    };
    static constexpr Row rows[] = {
        { "good", 1.0 },
        { "live", 1.0 },
        { "ready", 1.0 },
        { "disconnected", 0.32 },
        { "connected", 1.0 },
        { "completed", 1.0 },
        { "connecting", 0.58 },
        { "checking", 0.58 },
        { "weak", 0.32 },
        { "failed", 0.08 },
        { "error", 0.08 },
    };
    // The table words are lower case, so the label must be too.
    const QString lower = label.toLower();
    for (const Row &row : rows) {
        if (lower.contains(QLatin1String(row.word)))
            return row.score;
    }
    return 0.45;
}

void appendQualitySample(QList<QualitySample> &history, QualitySample sample)
{
    const qsizetype before = history.size();
    history.append(sample);
    // With 72 samples before the append, 72 - 71 = 1 is removed and 72 remain; a longer list is
    // cut to 72 as well.
    if (before > kQualityHistoryLimit - 1)
        history.remove(0, before - (kQualityHistoryLimit - 1));
}

QList<qreal> qualityScores(const QList<QualitySample> &history)
{
    QList<qreal> scores;
    scores.reserve(history.size());
    for (const QualitySample &sample : history)
        scores.append(sample.score);
    return scores;
}
