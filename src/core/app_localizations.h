#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

/**
 * Looks up the text that a screen shows by its key, in one interface language.
 *
 * 71 languages can be chosen. English, Dutch, German, French and Spanish have full tables; sixteen languages have a
 * small overlay on top; anything a language lacks is shown in English, and a key that not even English has is shown
 * as the key itself. The tables are constants of the program, shared by all instances; a language's table is built
 * on the first lookup in that language. Placeholders in braces ({count}, {minutes}, {watch}, {enable}, {disable}) are
 * returned as they are: callers fill them.
 *
 * Language codes are handled as plain text and never round-tripped through QLocale, which would rewrite some of
 * them ("no" becomes "nb", "tl" becomes "fil") and so lose a language the user chose.
 */
class AppLocalizations
{
public:
    using TextMap = QHash<QString, QString>;

    /** Makes the lookup for a locale name such as "de", "pt-BR", "zh_Hant_TW" or "en_US.UTF-8". */
    explicit AppLocalizations(QString locale);

    /** The locale name this lookup was made for, as given. */
    const QString &locale() const { return _locale; }
    /** The canonical language code of locale(). */
    const QString &languageCode() const { return _languageCode; }

    /** The text for `key` in this language, else in English, else the key itself. Never fails. */
    QString t(const QString &key) const;

    /** The same lookup for any canonical language code; an unknown code is treated as English. */
    static QString textFor(const QString &languageCode, const QString &key);

    /** The 71 selectable languages in list order: code and the name shown in the language list (untranslated). */
    static const QList<std::pair<QString, QString>> &languageNames();

    /** The 71 language codes, in the order of languageNames(); language only, no script or country. */
    static const QStringList &supportedLocales();

    /**
     * The language subtag of a locale name, lower-cased, with withdrawn codes replaced by their current ones
     * ("iw" -> "he", "in" -> "id", ...). Script and country play no part.
     */
    static QString canonicalLanguageCode(QStringView localeName);
    /** The same for a QLocale (a system locale); uses the language Qt recognised. */
    static QString canonicalLanguageCode(const QLocale &locale);

    /** Whether the language of a canonical code is written from right to left (Arabic, Persian, Hebrew, Urdu). */
    static bool isRightToLeft(QStringView languageCode);

    /** The complete table of every language, built on first use. */
    static const QHash<QString, TextMap> &completeTexts();
    /** The overlays: the English overlay, and for each other overlay language the English overlay with its own
     * translations on top. Built on first use. */
    static const QHash<QString, TextMap> &textOverlays();

private:
    QString _locale;
    QString _languageCode;
};
