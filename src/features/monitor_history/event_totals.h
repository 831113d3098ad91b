#pragma once

#include <QList>

#include "models/monitor_event_history_entry.h"

/// The event history header's totals over every day: sound and motion entries; other types count in neither.
struct EventTotals
{
    int sound = 0;
    int motion = 0;

    static EventTotals of(const QList<MonitorEventHistoryEntry> &entries)
    {
        EventTotals totals;
        for (const MonitorEventHistoryEntry &entry : entries) {
            totals.sound += entry.isSound() ? 1 : 0;
            totals.motion += entry.isMotion() ? 1 : 0;
        }
        return totals;
    }
    bool operator==(const EventTotals &) const = default;
};
