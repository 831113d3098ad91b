/*
 * Filters a history down to one local day and turns entries into display tiles. eventsForDay picks
 * the entries of a day; tiles sorts and formats whatever list it is given, without checking the
 * day itself.
 */
#include "features/monitor_history/event_day_list.h"

#include <algorithm>
#include <cmath>

#include "platform/skeleton_date_format.h"

namespace EventDayList {

QDate localDayOf(const MonitorEventHistoryEntry &entry)
{
    return entry.createdAt().toDateTime().toLocalTime().date();
}

bool sameDay(const QDateTime &a, const QDateTime &b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

QList<MonitorEventHistoryEntry> eventsForDay(const QList<MonitorEventHistoryEntry> &entries, const QDate &day)
{
    QList<MonitorEventHistoryEntry> found;
    std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(found),
        [&day](const MonitorEventHistoryEntry &entry) { return localDayOf(entry) == day; });
    return found;
}

QString percent(double x)
{
    // Clamped before scaling, so a score of 1.2 reads 100% and -0.1 reads 0%.
    return QStringLiteral("%1%").arg(std::lround(std::clamp(x, 0.0, 1.0) * 100));
}

QList<Tile> tiles(QList<MonitorEventHistoryEntry> dayEntries)
{
    // Sorts the by-value copy, so the caller's list keeps its order. Stable, so entries with the
    // same time stay in the order given.
    std::stable_sort(dayEntries.begin(), dayEntries.end(),
        [](const MonitorEventHistoryEntry &a, const MonitorEventHistoryEntry &b) {
            return a.createdAt() > b.createdAt();
        });
    QList<Tile> list;
    list.reserve(dayEntries.size());
    for (const MonitorEventHistoryEntry &entry : dayEntries) {
        const QString time = formatDateSkeleton(entry.createdAt().toDateTime(), QStringLiteral("Hms"));
        list.append(Tile { entry.isSound(),
            QStringLiteral("%1  |  %2 / %3").arg(time, percent(entry.score()), percent(entry.threshold())) });
    }
    return list;
}

} // namespace EventDayList
