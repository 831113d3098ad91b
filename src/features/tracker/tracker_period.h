#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/app_localizations.h"
#include "models/baby_tracker_entry.h"

/// One time slot of a chart: its label, its start (included) and its end (excluded), local times.
struct TrackerTimeBucket
{
    QString label;
    QDateTime start;
    QDateTime end;

    bool operator==(const TrackerTimeBucket &other) const = default;
};

/**
 * The period the tracker's overview shows ("24h", "week", "month" or "year") seen from one "now": the chart slots,
 * the growth slots and the window that decides which entries count for the period's totals.
 *
 * Hourly slots are exact hours. Daily slots and growth weeks start at the local midnight of each date, so that a
 * day's label holds that day's entries also across a daylight-saving change (23- or 25-hour days); calendar
 * months likewise.
 */
class TrackerPeriod
{
public:
    /// The periods in menu order; the first is the one a new screen starts with.
    static const QStringList &periods();

    TrackerPeriod(QString period, QDateTime now);

    const QString &period() const { return _period; }
    const QDateTime &now() const { return _now; }

    QList<TrackerTimeBucket> _timeBuckets() const;
    /// Twelve Monday weeks ending with the current one, or the twelve months of "year".
    QList<TrackerTimeBucket> _growthTimeBuckets() const;
    /// An entry counts when it lies strictly after this instant; entries in the future count too.
    QDateTime cutoff() const;
    bool _withinSelectedPeriod(const BabyTrackerEntry &entry) const;

    static QString _periodLabel(const AppLocalizations &texts, const QString &period);

private:
    QList<TrackerTimeBucket> hourSlots() const;
    QList<TrackerTimeBucket> daySlots(int count) const;
    QList<TrackerTimeBucket> monthSlots() const;
    QList<TrackerTimeBucket> weekSlots() const;

    QString _period;
    QDateTime _now;
    qint64 _cutoffUs;
};

/// A number of 0..99 as two digits ("07"), as the tracker's times and periods write them.
QString twoDigits(int value);
