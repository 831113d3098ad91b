#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

/// The levels the alert meters show: the camera's sound level and motion score against the thresholds in force.
struct ViewerAlertTelemetry
{
    double soundLevel = 0;
    double motionScore = 0;
    double soundThreshold = 0.35;
    double motionThreshold = 0.45;

    bool operator==(const ViewerAlertTelemetry &other) const = default;
};

/**
 * Decides, status by status, when a level at or over its threshold is recorded in the monitor event history and
 * when it alerts: a level newly over is recorded at once, one that stays over again with the first status more than
 * 8 s after the last record. An alert goes with a record whose alert is switched on. Records are made whatever the
 * switches say. Keeps the over flags and record times of one screen; the caller gives the time.
 */
class ViewerAlertEvaluator
{
public:
    static constexpr qint64 kRecordAgainAfterMs = 8000;

    struct Record
    {
        QString type; ///< "sound" or "motion"
        double score = 0;
        double threshold = 0;
        bool alert = false; ///< the alert of this type is switched on

        bool operator==(const Record &other) const = default;
    };

    /// One status: sound, then motion.
    QList<Record> evaluate(const ViewerAlertTelemetry &levels, bool soundAlertEnabled, bool motionAlertEnabled,
        const QDateTime &now);

    bool soundOverThreshold() const { return _sound.over; }
    bool motionOverThreshold() const { return _motion.over; }

private:
    struct ThresholdState
    {
        bool over = false;
        std::optional<QDateTime> lastRecordAt;
    };

    static std::optional<Record> _evaluateViewerThreshold(ThresholdState &state, const QString &type, double level,
        double threshold, bool alertEnabled, const QDateTime &now);

    ThresholdState _sound;
    ThresholdState _motion;
};
