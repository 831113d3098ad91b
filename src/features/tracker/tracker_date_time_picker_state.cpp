/*
 * Drives one round of picking a date and time. begin() sets the selectable range from the current
 * day, preselects the value's day and shows its month; paging and pickDate() then change the month
 * and the pick independently, and finish() joins the pick with a time and emits it. Every date
 * limit comes from _range, so begin() renews it before testing the value. Signals go out only
 * after the members they announce are set.
 */
#include "features/tracker/tracker_date_time_picker_state.h"

#include <QLocale>

TrackerDateTimePickerState::TrackerDateTimePickerState(QObject *parent)
    : QObject(parent)
    , _range(QDate::currentDate())
{
    begin(QDateTime::currentDateTime());
}

void TrackerDateTimePickerState::begin(const QDateTime &value)
{
    begin(value, QDateTime::currentDateTime());
}

void TrackerDateTimePickerState::begin(const QDateTime &value, const QDateTime &now)
{
    _range = TrackerDateRange(now.toLocalTime().date());
    // Goes up on every begin(), even when the value is the same as before.
    ++_revision;
    _value = value.toLocalTime();
    // The calendar opens on the value's day, which is also the first pick.
    _picked = _range.contains(_value.date()) ? _value.date() : QDate();
    // A value outside the range still decides the month shown but leaves nothing picked, so
    // finish() gives no result until a day is chosen. An invalid value falls back to the current
    // month.
    const QDate shown = _value.date().isValid() ? _value.date() : now.date();
    showMonth(shown.year(), shown.month());
    Q_EMIT pickChanged();
}

QString TrackerDateTimePickerState::shownMonthTitle() const
{
    // The standalone form is the one for a month name without a day, which differs in some
    // languages.
    return QLocale().standaloneMonthName(_shownMonth) + QLatin1Char(' ') + QString::number(_shownYear);
}

bool TrackerDateTimePickerState::canPageBack() const
{
    // Counting from day 1 avoids any shortening to a month's last day and carries over the year:
    // January 2024 leads to December 2023.
    const QDate previous = QDate(_shownYear, _shownMonth, 1).addMonths(-1);
    return _range.containsMonth(previous.year(), previous.month());
}

bool TrackerDateTimePickerState::canPageForward() const
{
    const QDate next = QDate(_shownYear, _shownMonth, 1).addMonths(1);
    return _range.containsMonth(next.year(), next.month());
}

void TrackerDateTimePickerState::pageBack()
{
    // Checked here as well, so a call that ignores canPageBack() cannot leave the range.
    if (!canPageBack())
        return;
    const QDate previous = QDate(_shownYear, _shownMonth, 1).addMonths(-1);
    showMonth(previous.year(), previous.month());
}

void TrackerDateTimePickerState::pageForward()
{
    if (!canPageForward())
        return;
    const QDate next = QDate(_shownYear, _shownMonth, 1).addMonths(1);
    showMonth(next.year(), next.month());
}

bool TrackerDateTimePickerState::isSelectable(int year, int month, int day) const
{
    return _range.contains(QDate(year, month, day));
}

void TrackerDateTimePickerState::pickDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // The range check also rejects impossible dates such as 30 February, since those are invalid.
    // Picking the same day again sends no signal.
    if (!_range.contains(date) || date == _picked)
        return;
    _picked = date;
    Q_EMIT pickChanged();
}

QString TrackerDateTimePickerState::pickedDateText() const
{
    return _picked.isValid() ? QLocale().toString(_picked, QLocale::LongFormat) : QString();
}

bool TrackerDateTimePickerState::uses24HourClock()
{
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // A 12-hour format carries an AM/PM marker written with an a in either case, so its absence
    // means a 24-hour clock.
    return !format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

QStringList TrackerDateTimePickerState::hourLabels() const
{
    const bool fullDay = uses24HourClock();
    QStringList labels;
    for (int hour = 0; hour < 24; ++hour) {
        if (fullDay)
            labels << QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
        else
            labels << QStringLiteral("%1 %2").arg(hour % 12 == 0 ? 12 : hour % 12).arg(hour < 12 ? "AM" : "PM");
    }
    return labels;
}

QStringList TrackerDateTimePickerState::minuteLabels() const
{
    QStringList labels;
    for (int minute = 0; minute < 60; ++minute)
        labels << QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
    return labels;
}

QDateTime TrackerDateTimePickerState::finish(int hour, int minute)
{
    // Without a pick or with a time out of range, it returns an invalid QDateTime and emits
    // nothing.
    if (!_picked.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    const QDateTime value = TrackerDateRange::combine(_picked, hour, minute);
    Q_EMIT finished(value);
    return value;
}

void TrackerDateTimePickerState::showMonth(int year, int month)
{
    // An unchanged month sends no signal, which is why begin() emits pickChanged itself.
    if (year == _shownYear && month == _shownMonth)
        return;
    _shownYear = year;
    _shownMonth = month;
    Q_EMIT shownMonthChanged();
}
