#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "models/monitor_event_history_entry.h"
#include "models/timestamp.h"

/// A local wall-clock time in the zone the test runs in (CTest sets TZ=Europe/Amsterdam).
inline QDateTime localTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

inline Timestamp localStamp(const QDateTime &time)
{
    return Timestamp::fromDateTime(time);
}

/// One recorded alert as AppState keeps it.
inline MonitorEventHistoryEntry historyEntry(const QDateTime &at, const QString &type, double score = 0.5,
    double threshold = 0.35, const QString &streamId = QStringLiteral("s1"), const QString &role = QStringLiteral("camera"))
{
    static int serial = 0;
    MonitorEventHistoryEntry::Fields fields;
    fields.id = QStringLiteral("e%1").arg(++serial);
    fields.streamId = streamId;
    fields.role = role;
    fields.type = type;
    fields.createdAt = Timestamp::fromDateTime(at);
    fields.score = score;
    fields.threshold = threshold;
    return MonitorEventHistoryEntry(fields);
}
