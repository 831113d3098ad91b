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

QString AppTexts::fill(const QString &text, const QVariantMap &values, const QString &language)
{
    // First strong isolate and pop directional isolate: the value takes its direction from its own first letter
    // and leaves the order of the text around it alone.
    const bool isolate = AppLocalizations::isRightToLeft(language);
    QString result = text;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString value = it.value().toString();
        result.replace(u'{' + it.key() + u'}', isolate ? QChar(0x2068) + value + QChar(0x2069) : value);
    }
    return result;
}

QString AppTexts::labelled(const QString &key, const QString &value, const QString &language) const
{
    return labelledText(t(key, language), value, language);
}

QString AppTexts::labelledText(const QString &label, const QString &value, const QString &language)
{
    // The label is the sentence's own text, not a value: left bare, it gives the line its direction (a line of
    // isolates alone would read as left to right).
    QString text = QStringLiteral("{label}: {value}");
    text.replace(QLatin1String("{label}"), label);
    return fill(text, { { QStringLiteral("value"), value } }, language);
}
