#include "models/timestamp.h"

#include <chrono>
#include <optional>
#include <vector>

#include <QRegularExpression>
#include <QTimeZone>

namespace {

qint64 floorDiv(qint64 value, qint64 divisor)
{
    qint64 quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

qint64 systemMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString fourDigitYear(int year)
{
    if (year >= 0 && year <= 9999)
        return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    // Outside 0..9999, ISO 8601 wants a sign and six digits.
    return QStringLiteral("%1%2").arg(year < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(qAbs(year), 6, 10, QLatin1Char('0'));
}

// Date, optional time with optional fraction, optional zone. Extended ("2024-01-02T10:11:12.5+01:00") or basic
// ("20240102T101112Z") form; "T", "t" or a space between date and time.
const QRegularExpression &isoPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]\d{6}|\d{4})-?(\d{2})-?(\d{2}))"
        R"((?:[Tt ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)?)"
        R"(\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    return pattern;
}

// The UTC offset of each local hour lately converted, with when it was found. Converting a local time through the
// C library looks at the zone file every time (glibc checks it for a change of zone whenever TZ is unset), which was
// most of the cost of reading thousands of stored records. An hour whose first and last second have the same offset
// has no zone transition in it, so every time in it has that offset; an hour with a transition is never kept. A kept
// offset serves for a second, so that a change of the computer's zone is followed as before.
class LocalHourOffsets
{
public:
    std::optional<qint64> epochMilliseconds(QDate date, QTime time)
    {
        const qint64 key = date.toJulianDay() * 24 + time.hour();
        const qint64 now = steadyMilliseconds();
        for (const Entry &entry : _entries) {
            if (entry.key == key && now - entry.foundAt < kLifetimeMs)
                return wallClockMilliseconds(date, time) - entry.offsetMs;
        }
        const std::optional<qint64> offset = hourOffset(date, time.hour());
        if (!offset)
            return std::nullopt;
        if (_entries.size() >= kCapacity)
            _entries.clear();
        std::erase_if(_entries, [key](const Entry &entry) { return entry.key == key; });
        _entries.push_back({key, *offset, now});
        return wallClockMilliseconds(date, time) - *offset;
    }

private:
    struct Entry
    {
        qint64 key;
        qint64 offsetMs;
        qint64 foundAt;
    };
    static constexpr qint64 kLifetimeMs = 1000;
    static constexpr size_t kCapacity = 256;

    static qint64 steadyMilliseconds()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // The local date and time read as if they were UTC.
    static qint64 wallClockMilliseconds(QDate date, QTime time)
    {
        return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    }

    static std::optional<qint64> hourOffset(QDate date, int hour)
    {
        const QTime first(hour, 0, 0);
        const QTime last(hour, 59, 59);
        const QDateTime localFirst(date, first, Qt::LocalTime);
        const QDateTime localLast(date, last, Qt::LocalTime);
        if (!localFirst.isValid() || !localLast.isValid())
            return std::nullopt;
        const qint64 offset = wallClockMilliseconds(date, first) - localFirst.toMSecsSinceEpoch();
        if (wallClockMilliseconds(date, last) - localLast.toMSecsSinceEpoch() != offset)
            return std::nullopt;
        return offset;
    }

    std::vector<Entry> _entries;
};

// A local date and time as an instant. One the zone skips (the hour the clocks go forward) is read as the clock
// before the change would have shown it, one gap's length later on the new clock (02:45 on the morning summer time
// begins in Berlin is 03:45 summer time), as other calendars read it: the order and spacing of the times in the gap
// stay, and no time is lost.
std::optional<qint64> localEpochMilliseconds(QDate date, QTime time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local.toMSecsSinceEpoch();
    const qint64 wallClock = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    constexpr qint64 kHalfDayMs = 12 * 3600 * 1000;
    const qint64 offsetBefore =
        qint64(QDateTime::fromMSecsSinceEpoch(wallClock - kHalfDayMs, Qt::LocalTime).offsetFromUtc()) * 1000;
    const qint64 instant = wallClock - offsetBefore;
    if (!QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime).isValid())
        return std::nullopt;
    return instant;
}

} // namespace

Timestamp Timestamp::now()
{
    return {systemMicroseconds(), false};
}

Timestamp Timestamp::nowUtc()
{
    return {systemMicroseconds(), true};
}

Timestamp Timestamp::fromMicrosecondsSinceEpoch(qint64 microseconds, bool utc)
{
    return {microseconds, utc};
}

Timestamp Timestamp::fromDateTime(const QDateTime &dateTime)
{
    const bool utc = dateTime.timeSpec() == Qt::UTC || dateTime.timeSpec() == Qt::OffsetFromUTC;
    return {dateTime.toMSecsSinceEpoch() * 1000, utc};
}

qint64 Timestamp::millisecondsSinceEpoch() const
{
    return floorDiv(_microseconds, 1000);
}

QDateTime Timestamp::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), _utc ? Qt::UTC : Qt::LocalTime);
}

QString Timestamp::toIsoString() const
{
    const QDateTime dateTime = toDateTime();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const int micros = int(_microseconds - millisecondsSinceEpoch() * 1000);
    QString text = fourDigitYear(date.year())
        + QStringLiteral("-%1-%2T%3:%4:%5.%6")
              .arg(date.month(), 2, 10, QLatin1Char('0'))
              .arg(date.day(), 2, 10, QLatin1Char('0'))
              .arg(time.hour(), 2, 10, QLatin1Char('0'))
              .arg(time.minute(), 2, 10, QLatin1Char('0'))
              .arg(time.second(), 2, 10, QLatin1Char('0'))
              .arg(time.msec(), 3, 10, QLatin1Char('0'));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    if (_utc)
        text += QLatin1Char('Z');
    return text;
}

// The form every record writes ("2025-03-07T10:00:00.000", optional three more digits and "Z"), read without
// the general pattern: a store holds thousands of them and the general path costs several times more.
std::optional<Timestamp> parseWrittenForm(const QString &text)
{
    const qsizetype size = text.size();
    const bool utc = size > 0 && text.back() == QLatin1Char('Z');
    const qsizetype digitsEnd = utc ? size - 1 : size;
    if (digitsEnd != 23 && digitsEnd != 26)
        return std::nullopt;
    static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd.dddddd";
    int values[7] = {};
    int field = 0;
    for (qsizetype i = 0; i < digitsEnd; ++i) {
        const QChar c = text.at(i);
        if (kShape[i] != 'd') {
            if (c != QLatin1Char(kShape[i]))
                return std::nullopt;
            ++field;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        values[field] = values[field] * 10 + (c.unicode() - '0');
    }
    const QDate date(values[0], values[1], values[2]);
    if (!date.isValid() || values[3] > 23 || values[4] > 59 || values[5] > 59)
        return std::nullopt;
    const int micros = digitsEnd == 23 ? values[6] * 1000 : values[6];
    const QTime time(values[3], values[4], values[5]);
    if (!utc) {
        thread_local LocalHourOffsets localHours;
        if (const std::optional<qint64> ms = localHours.epochMilliseconds(date, time))
            return Timestamp::fromMicrosecondsSinceEpoch(*ms * 1000 + micros, false);
    }
    const std::optional<qint64> ms =
        utc ? std::optional<qint64>(QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch()) : localEpochMilliseconds(date, time);
    if (!ms)
        return std::nullopt;
    return Timestamp::fromMicrosecondsSinceEpoch(*ms * 1000 + micros, utc);
}

std::optional<Timestamp> Timestamp::parse(const QString &text)
{
    if (std::optional<Timestamp> written = parseWrittenForm(text))
        return written;
    const QRegularExpressionMatch match = isoPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hour = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    const int minute = match.captured(5).isEmpty() ? 0 : match.captured(5).toInt();
    const int second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    // 24:00:00 is the end of the day; a leap second is read as the last second of its minute.
    if (hour > 24 || minute > 59 || second > 60 || (hour == 24 && (minute || second)))
        return std::nullopt;
    const QString fraction = match.captured(7);
    const int micros = fraction.isEmpty() ? 0 : fraction.left(6).leftJustified(6, QLatin1Char('0')).toInt();
    if (hour == 24 && micros)
        return std::nullopt;

    const QTime time(hour == 24 ? 0 : hour, minute, qMin(second, 59));
    const QString zone = match.captured(8);
    QDateTime dateTime;
    if (zone.isEmpty()) {
        const std::optional<qint64> ms = localEpochMilliseconds(date, time);
        if (!ms)
            return std::nullopt;
        dateTime = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    } else if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
        dateTime = QDateTime(date, time, Qt::UTC);
    } else {
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int offsetHours = digits.mid(1, 2).toInt();
        const int offsetMinutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        dateTime = QDateTime(date, time, Qt::OffsetFromUTC, sign * (offsetHours * 3600 + offsetMinutes * 60));
    }
    if (!dateTime.isValid())
        return std::nullopt;
    qint64 microseconds = dateTime.toMSecsSinceEpoch() * 1000 + micros;
    if (hour == 24)
        microseconds += qint64(24) * 3600 * 1000 * 1000;
    if (second == 60)
        microseconds += 1000 * 1000;
    return Timestamp(microseconds, !zone.isEmpty());
}

Timestamp Timestamp::parseOrNow(const QString &text)
{
    return parse(text).value_or(now());
}
