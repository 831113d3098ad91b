/*
 * Compares the sound and motion levels of one status with their thresholds and returns the records
 * that are due, none to two. Each level has its own over flag and last record time, kept between
 * calls, so neither delays the other.
 */
#include "features/viewer/alerts/viewer_alert_evaluator.h"

QList<ViewerAlertEvaluator::Record> ViewerAlertEvaluator::evaluate(
    const ViewerAlertTelemetry &levels, bool soundAlertEnabled, bool motionAlertEnabled, const QDateTime &now)
{
    QList<Record> records;
    if (auto record = _evaluateViewerThreshold(
            _sound, QStringLiteral("sound"), levels.soundLevel, levels.soundThreshold, soundAlertEnabled, now))
        records.append(*record);
    if (auto record = _evaluateViewerThreshold(
            _motion, QStringLiteral("motion"), levels.motionScore, levels.motionThreshold, motionAlertEnabled, now))
        records.append(*record);
    return records;
}

std::optional<ViewerAlertEvaluator::Record> ViewerAlertEvaluator::_evaluateViewerThreshold(ThresholdState &state,
    const QString &type, double level, double threshold, bool alertEnabled, const QDateTime &now)
{
    // A NaN on either side compares false: never over.
    const bool over = level >= threshold;
    if (!over) {
        state.over = false; // the last record time stays
        return std::nullopt;
    }
    // With a level staying over since a record at 0 ms, a status at 8000 ms adds nothing and one
    // at 8001 ms does. A dip below the threshold clears the flag, so the next crossing is recorded
    // at once, even within the 8 s.
    const bool record
        = !state.over || !state.lastRecordAt || state.lastRecordAt->msecsTo(now) > kRecordAgainAfterMs;
    state.over = true;
    if (!record)
        return std::nullopt;
    state.lastRecordAt = now;
    return Record { type, level, threshold, alertEnabled };
}
