#include "core/app_texts.h"

AppTexts::AppTexts(QObject *parent)
    : QObject(parent)
    , _localizations(QStringLiteral("en"))
{
}

void AppTexts::setLanguage(const QString &locale)
{
    AppLocalizations next(locale);
    const bool changed = next.languageCode() != _localizations.languageCode();
    _localizations = std::move(next);
    if (changed)
        Q_EMIT languageChanged();
}

QString AppTexts::t(const QString &key, const QString &language) const
{
    // The language comes from the `language` property, so it is canonical already; keeping it as it is keeps the
    // lookup free of allocations.
    return AppLocalizations::textFor(language, key);
}
