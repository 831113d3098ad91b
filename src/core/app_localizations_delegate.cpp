/*
 * Checks locale support by exact match on the canonical language code.
 */
#include "core/app_localizations_delegate.h"

bool AppLocalizationsDelegate::isSupported(QStringView localeName)
{
    // Listed codes carry no country, so a raw "pt-BR" would miss.
    return AppLocalizations::supportedLocales().contains(AppLocalizations::canonicalLanguageCode(localeName));
}

bool AppLocalizationsDelegate::isSupported(const QLocale &locale)
{
    return AppLocalizations::supportedLocales().contains(AppLocalizations::canonicalLanguageCode(locale));
}
