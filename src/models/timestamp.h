#pragma once

#include <compare>
#include <optional>

#include <QDateTime>
#include <QString>

/**
 * A point in time with microsecond precision that remembers whether it is a UTC time or a local (wall-clock) one,
 * as records keep it. QDateTime alone holds only milliseconds.
 *
 * Text form (toIsoString): "YYYY-MM-DDTHH:MM:SS.mmm", three more digits when the microseconds are not zero,
 * and a trailing "Z" only for UTC times; local times carry no offset.
 * parse() accepts ISO 8601 in extended or basic form, with "T" or a space, optional seconds and fraction
 * (any number of digits, kept to microseconds), and "Z" or an offset (such a time becomes a UTC time), or a date
 * alone (local midnight). A local time that the zone skips (the hour the clocks go forward) is read one gap's
 * length later, as the clock before the change would have shown it.
 */
class Timestamp
{
public:
    Timestamp() = default;

    static Timestamp now();     ///< local time
    static Timestamp nowUtc();
    static Timestamp fromMicrosecondsSinceEpoch(qint64 microseconds, bool utc);
    static Timestamp fromDateTime(const QDateTime &dateTime); ///< UTC when the QDateTime is UTC or has an offset
    static std::optional<Timestamp> parse(const QString &text);
    /// An unparsable time read as now: for what peers send, never for stored records (a record whose time is no
    /// time is kept aside as stored instead).
    static Timestamp parseOrNow(const QString &text);

    qint64 microsecondsSinceEpoch() const { return _microseconds; }
    qint64 millisecondsSinceEpoch() const;
    bool isUtc() const { return _utc; }
    Timestamp toUtc() const { return fromMicrosecondsSinceEpoch(_microseconds, true); }
    Timestamp toLocal() const { return fromMicrosecondsSinceEpoch(_microseconds, false); }
    QDateTime toDateTime() const; ///< millisecond precision
    Timestamp addMicroseconds(qint64 microseconds) const { return {_microseconds + microseconds, _utc}; }
    Timestamp addMilliseconds(qint64 milliseconds) const { return addMicroseconds(milliseconds * 1000); }

    QString toIsoString() const;

    /// Equal when the same instant and both UTC or both local.
    bool operator==(const Timestamp &other) const = default;
    /// Ordered by instant only.
    std::strong_ordering operator<=>(const Timestamp &other) const { return _microseconds <=> other._microseconds; }

private:
    Timestamp(qint64 microseconds, bool utc) : _microseconds(microseconds), _utc(utc) {}

    qint64 _microseconds = 0;
    bool _utc = false;
};
