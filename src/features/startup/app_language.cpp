/*
 * Picks the interface language from an ordered list of candidates.
 */
#include "features/startup/app_language.h"

#include "core/app_localizations.h"

QString AppLanguage::resolve(const std::optional<QString> &chosen, const QStringList &systemPreferred)
{
    const QStringList &supported = AppLocalizations::supportedLocales();
    // A chosen language replaces the system list entirely: if it is unsupported, the result is the
    // first supported language, not a system one.
    const QStringList candidates = chosen ? QStringList{*chosen} : systemPreferred;
    for (const QString &candidate : candidates) {
        const QString code = AppLocalizations::canonicalLanguageCode(candidate);
        if (supported.contains(code))
            return code;
    }
    // Also the result for an empty candidate list; the supported list must not be empty.
    return supported.first();
}
