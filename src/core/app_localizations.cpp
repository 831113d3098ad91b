#include "core/app_localizations.h"

#include "core/texts/text_tables.h"

#include <algorithm>
#include <array>

namespace {

using TextMap = AppLocalizations::TextMap;

struct NameEntry
{
    const char *code;
    const char *name;
};

// The language list as the settings screen shows it: names in plain ASCII, never translated.
constexpr std::array<NameEntry, 71> kLanguageNames { {
    { "af", "Afrikaans" },
    { "sq", "Albanian" },
    { "am", "Amharic" },
    { "en", "English" },
    { "nl", "Nederlands" },
    { "de", "Deutsch" },
    { "fr", "Francais" },
    { "es", "Espanol" },
    { "it", "Italiano" },
    { "pt", "Portugues" },
    { "bg", "Bulgarian" },
    { "ca", "Catala" },
    { "cs", "Cestina" },
    { "da", "Dansk" },
    { "el", "Greek" },
    { "et", "Eesti" },
    { "fa", "Persian" },
    { "fi", "Suomi" },
    { "he", "Hebrew" },
    { "hi", "Hindi" },
    { "hr", "Hrvatski" },
    { "hu", "Magyar" },
    { "is", "Islenska" },
    { "id", "Bahasa Indonesia" },
    { "ja", "Japanese" },
    { "ko", "Korean" },
    { "ru", "Russian" },
    { "tr", "Turkce" },
    { "vi", "Tieng Viet" },
    { "ar", "Arabic" },
    { "zh", "Chinese" },
    { "hy", "Armenian" },
    { "az", "Azerbaijani" },
    { "eu", "Basque" },
    { "be", "Belarusian" },
    { "bn", "Bengali" },
    { "my", "Burmese" },
    { "fil", "Filipino" },
    { "gl", "Galician" },
    { "ka", "Georgian" },
    { "gu", "Gujarati" },
    { "kn", "Kannada" },
    { "kk", "Kazakh" },
    { "km", "Khmer" },
    { "ky", "Kyrgyz" },
    { "lo", "Lao" },
    { "lv", "Latvian" },
    { "lt", "Lithuanian" },
    { "mk", "Macedonian" },
    { "ml", "Malayalam" },
    { "ms", "Malay" },
    { "mr", "Marathi" },
    { "mn", "Mongolian" },
    { "ne", "Nepali" },
    { "no", "Norwegian" },
    { "pa", "Punjabi" },
    { "pl", "Polski" },
    { "rm", "Romansh" },
    { "ro", "Romanian" },
    { "sr", "Serbian" },
    { "si", "Sinhala" },
    { "sl", "Slovenian" },
    { "sk", "Slovak" },
    { "sw", "Swahili" },
    { "ta", "Tamil" },
    { "te", "Telugu" },
    { "th", "Thai" },
    { "uk", "Ukrainian" },
    { "ur", "Urdu" },
    { "zu", "Zulu" },
    { "sv", "Svenska" },
} };

// Withdrawn ISO 639 codes that older systems and files still use.
constexpr std::array<std::pair<const char *, const char *>, 5> kReplacedCodes { {
    { "iw", "he" },
    { "in", "id" },
    { "ji", "yi" },
    { "jw", "jv" },
    { "mo", "ro" },
} };

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void addEntries(TextMap &map, const TextMap &entries)
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        map.insert(it.key(), it.value());
}

void addEntries(TextMap &map, texts::TextTable entries)
{
    for (const texts::TextEntry &entry : entries)
        map.insert(fromUtf8(entry.key), fromUtf8(entry.text));
}

const QHash<QString, TextMap> &baseTexts()
{
    static const QHash<QString, TextMap> tables = [] {
        QHash<QString, TextMap> result;
        for (const texts::LanguageTable &table : texts::baseTables())
            addEntries(result[fromUtf8(table.code)], table.entries);
        return result;
    }();
    return tables;
}

} // namespace

AppLocalizations::AppLocalizations(QString locale)
    : _locale(std::move(locale))
    , _languageCode(canonicalLanguageCode(_locale))
{
}

QString AppLocalizations::t(const QString &key) const
{
    return textFor(_languageCode, key);
}

QString AppLocalizations::textFor(const QString &languageCode, const QString &key)
{
    const QHash<QString, TextMap> &tables = completeTexts();
    auto table = tables.constFind(languageCode);
    if (table != tables.cend()) {
        auto text = table->constFind(key);
        if (text != table->cend())
            return *text;
    }
    const TextMap &english = *tables.constFind(QStringLiteral("en"));
    auto text = english.constFind(key);
    return text != english.cend() ? *text : key;
}

const QList<std::pair<QString, QString>> &AppLocalizations::languageNames()
{
    static const QList<std::pair<QString, QString>> names = [] {
        QList<std::pair<QString, QString>> result;
        for (const NameEntry &entry : kLanguageNames)
            result.append({ QString::fromLatin1(entry.code), QString::fromLatin1(entry.name) });
        return result;
    }();
    return names;
}

const QStringList &AppLocalizations::supportedLocales()
{
    static const QStringList codes = [] {
        QStringList result;
        for (const auto &entry : languageNames())
            result.append(entry.first);
        return result;
    }();
    return codes;
}

QString AppLocalizations::canonicalLanguageCode(QStringView localeName)
{
    qsizetype end = 0;
    while (end < localeName.size() && localeName[end] != u'-' && localeName[end] != u'_' && localeName[end] != u'.'
        && localeName[end] != u'@')
        ++end;
    const QString code = localeName.first(end).trimmed().toString().toLower();
    for (const auto &[old, current] : kReplacedCodes) {
        if (code == QLatin1StringView(old))
            return QString::fromLatin1(current);
    }
    return code;
}

bool AppLocalizations::isRightToLeft(QStringView languageCode)
{
    // The right-to-left languages among the selectable ones; the codes are canonical, so no other spelling occurs.
    static constexpr std::array<QStringView, 4> kRightToLeft { u"ar", u"fa", u"he", u"ur" };
    return std::find(kRightToLeft.cbegin(), kRightToLeft.cend(), languageCode) != kRightToLeft.cend();
}

QString AppLocalizations::canonicalLanguageCode(const QLocale &locale)
{
    return canonicalLanguageCode(QLocale::languageToCode(locale.language()));
}

const QHash<QString, AppLocalizations::TextMap> &AppLocalizations::textOverlays()
{
    static const QHash<QString, TextMap> overlays = [] {
        QHash<QString, TextMap> result;
        TextMap english;
        for (const texts::LanguageTable &table : texts::overlayTranslations()) {
            if (table.code == "en") {
                addEntries(english, table.entries);
                result.insert(QStringLiteral("en"), english);
                continue;
            }
            // Each overlay starts as the English overlay, so the keys it leaves out stay English even where the
            // language's base table translates them.
            TextMap overlay = english;
            addEntries(overlay, table.entries);
            result.insert(fromUtf8(table.code), overlay);
        }
        return result;
    }();
    return overlays;
}

const QHash<QString, AppLocalizations::TextMap> &AppLocalizations::completeTexts()
{
    static const QHash<QString, TextMap> complete = [] {
        const QHash<QString, TextMap> &bases = baseTexts();
        const QHash<QString, TextMap> &overlays = textOverlays();
        const QString englishCode = QStringLiteral("en");
        TextMap english = bases.value(englishCode);
        addEntries(english, overlays.value(englishCode));

        QHash<QString, TextMap> result;
        for (const QString &code : supportedLocales()) {
            // Later entries win: English base, English overlay, own base, own overlay. A language with neither
            // table shares the English one (implicitly shared, no copy).
            TextMap table = english;
            if (auto base = bases.constFind(code); base != bases.cend())
                addEntries(table, *base);
            if (auto overlay = overlays.constFind(code); overlay != overlays.cend())
                addEntries(table, *overlay);
            result.insert(code, table);
        }
        return result;
    }();
    return complete;
}
