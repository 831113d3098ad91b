/*
 * Formats a time by CLDR skeleton through ICU, with Qt types at the boundary. The time is reduced
 * to its local wall-clock fields, a cached formatter for the locale and skeleton turns them into
 * text, and ISO text stands in when ICU cannot supply a formatter.
 */
#include "platform/skeleton_date_format.h"

#include <map>
#include <memory>
#include <utility>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "platform/platform_log.h"

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    // Both libraries hold UTF-16, so the code units are copied without conversion; the length
    // counts units, not characters.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// A formatter for one locale and skeleton, made once: building the pattern generator reads ICU's locale data.
// Formatters work in GMT; the caller hands them local wall-clock fields written as a GMT instant.
icu::SimpleDateFormat *formatterFor(const QLocale &locale, const QString &skeleton)
{
    static std::map<std::pair<QString, QString>, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const QString tag = locale.bcp47Name();
    auto key = std::make_pair(tag, skeleton);
    if (auto found = cache.find(key); found != cache.end())
        return found->second.get();

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(tag.toStdString(), status);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    icu::UnicodeString pattern;
    if (U_SUCCESS(status))
        pattern = generator->getBestPattern(toIcu(skeleton), status);
    std::unique_ptr<icu::SimpleDateFormat> format;
    if (U_SUCCESS(status))
        format = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
    if (U_FAILURE(status) || !format) {
        qCWarning(lcPlatform) << "Date skeleton" << skeleton << "failed for" << tag << u_errorName(status);
        // A null entry is cached as well, so a failing pair is tried and logged once and later
        // calls go straight to the fallback.
        format.reset();
    } else {
        format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
    }
    // The map owns the formatter; the pointer stays valid because entries are never erased.
    return cache.emplace(std::move(key), std::move(format)).first->second.get();
}

} // namespace

QString formatDateSkeleton(const QDateTime &time, const QString &skeleton, const QLocale &locale)
{
    const QDateTime local = time.toLocalTime();
    icu::SimpleDateFormat *format = formatterFor(locale, skeleton);
    if (!format)
        return local.toString(Qt::ISODate);
    // Relabels the local fields as UTC without shifting them. For 09:33 at UTC+2 the true instant
    // is 07:33 UTC, but this one is 09:33 UTC, which the GMT formatter prints as 09:33.
    const QDateTime wallClock(local.date(), local.time(), Qt::UTC);
    icu::UnicodeString text;
    format->format(UDate(wallClock.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

QString formatDateSkeleton(const QDateTime &time, const QString &skeleton)
{
    return formatDateSkeleton(time, skeleton, QLocale());
}
