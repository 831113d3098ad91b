/*
 * Holds a time and a clock form and derives the display text on each read, so no cached string can
 * go stale. Both setters emit the one signal that all the bindings share.
 */
#include "widgets/stream_time_text.h"

#include "widgets/stream_time_format.h"

StreamTimeText::StreamTimeText(QObject *parent)
    : QObject(parent)
    , _use24HourClock(systemUses24HourClock())
{
}

void StreamTimeText::setTime(const QDateTime &time)
{
    // QDateTime equality compares instants, so the time spec is checked too: a switch between UTC
    // and local time is still stored.
    if (_time == time && _time.timeSpec() == time.timeSpec())
        return;
    _time = time;
    Q_EMIT textChanged();
}

void StreamTimeText::setUse24HourClock(bool value)
{
    if (_use24HourClock == value)
        return;
    _use24HourClock = value;
    Q_EMIT textChanged();
}

QString StreamTimeText::text() const
{
    return _time.isValid() ? formatStreamTime(_time, _use24HourClock) : QString();
}

QString StreamTimeText::widestText() const
{
    // Digits are measured as 0; with tabular figures every digit has that width.
    return _use24HourClock ? QStringLiteral("00:00:00") : QStringLiteral("00:00:00 PM");
}
