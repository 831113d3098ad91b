/*
 * Formats a moment as local clock text, with or without seconds, and reads the system's clock
 * preference. The caller passes the clock form in, so the formatters do not consult the locale
 * themselves.
 */
#include "widgets/stream_time_format.h"

#include <QLocale>

QString formatStreamTime(const QDateTime &time, bool use24HourClock)
{
    const QTime local = time.toLocalTime().time();
    const int h = local.hour();
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg(local.minute(), 2, 10, QLatin1Char('0'))
                                       .arg(local.second(), 2, 10, QLatin1Char('0'));
    if (use24HourClock)
        return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(minutesSeconds);
    // Hours 0 and 12 both show as 12, and 13 shows as 1. The hour is not zero-padded here, unlike
    // on the 24-hour clock.
    const int hour12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12)
        .arg(minutesSeconds, h > 11 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

QString formatClockMinutes(const QDateTime &time, bool use24HourClock)
{
    const QTime local = time.toLocalTime().time();
    const int h = local.hour();
    const QString minutes = QStringLiteral("%1").arg(local.minute(), 2, 10, QLatin1Char('0'));
    if (use24HourClock)
        return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(minutes);
    const int hour12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2 %3").arg(hour12).arg(minutes, h > 11 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

bool systemUses24HourClock()
{
    // Qt format strings mark AM/PM with "AP" or "ap", so a format such as "h:mm AP" means a
    // 12-hour clock.
    return !QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1String("ap"), Qt::CaseInsensitive);
}
