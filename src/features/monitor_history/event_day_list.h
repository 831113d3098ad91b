#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "models/monitor_event_history_entry.h"

/**
 * The event history's list of one day: which entries fall on the day (by local date) and how each is shown as a
 * tile. An entry of a type other than "sound" is shown as a motion tile.
 */
namespace EventDayList {

/// The entry's local calendar day.
QDate localDayOf(const MonitorEventHistoryEntry &entry);

/// True when both local times fall on the same calendar day.
bool sameDay(const QDateTime &a, const QDateTime &b);

/// The entries on `day`, in the given order.
QList<MonitorEventHistoryEntry> eventsForDay(const QList<MonitorEventHistoryEntry> &entries, const QDate &day);

/// x clamped to 0..1, as a whole percentage rounded half away from zero: 0.655 → "66%".
QString percent(double x);

struct Tile
{
    bool sound = false; ///< else a motion tile
    QString subtitle; ///< "09:33:20  |  66% / 35%": the time by the skeleton "Hms", score and threshold
};

/// One tile per entry, newest first.
QList<Tile> tiles(QList<MonitorEventHistoryEntry> dayEntries);

} // namespace EventDayList
