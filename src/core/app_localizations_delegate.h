#pragma once

#include "core/app_localizations.h"

#include <QLocale>
#include <QStringView>

/**
 * Tells the root view which locales the interface supports and makes the text lookup for the one it settles on.
 * Holds nothing; the tables behind the lookup are shared and built once.
 */
class AppLocalizationsDelegate
{
public:
    /** True when one of the supported languages has the locale's canonical language code; script and country are
     * ignored, so "pt-BR" and "zh-Hant" are supported through "pt" and "zh". */
    static bool isSupported(QStringView localeName);
    static bool isSupported(const QLocale &locale);

    /** A new lookup for the locale; nothing is read or built here. */
    static AppLocalizations load(const QString &localeName) { return AppLocalizations(localeName); }

    /** The lookup holds only its locale, so a new delegate never requires a reload. */
    static bool shouldReload() { return false; }
};
