#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

/**
 * Dates and times written the way a locale writes a CLDR skeleton: "yMMMd" gives "Mar 7, 2025" in English and
 * "7. März 2025" in German, "yMMMM" "March 2025", "MMMd" "Mar 7", "Hms" "09:33:20". Qt has no skeleton API, so
 * this asks ICU's DateTimePatternGenerator for the locale's best pattern.
 *
 * The time is written as its local wall-clock fields (the zone Qt uses for local time), so the text always names
 * the same day and hour as QDateTime::toLocalTime(). UI thread only (the patterns are cached unguarded).
 */
QString formatDateSkeleton(const QDateTime &time, const QString &skeleton, const QLocale &locale);

/// In the default locale (QLocale()), which the app keeps at the interface language.
QString formatDateSkeleton(const QDateTime &time, const QString &skeleton);
