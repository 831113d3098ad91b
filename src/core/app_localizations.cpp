#include "core/app_localizations.h"

#include "core/texts/text_tables.h"

#include <algorithm>
#include <array>
#include <span>

#include <QMutex>
#include <QMutexLocker>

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

void addEntries(TextMap &map, texts::TextTable entries)
{
    for (const texts::TextEntry &entry : entries)
        map.insert(fromUtf8(entry.key), fromUtf8(entry.text));
}

texts::TextTable tableOf(std::span<const texts::LanguageTable> tables, QStringView code)
{
    for (const texts::LanguageTable &table : tables) {
        if (QLatin1StringView(table.code.data(), qsizetype(table.code.size())) == code)
            return table.entries;
    }
    return {};
}

bool hasOwnTable(QStringView code)
{
    return !tableOf(texts::baseTables(), code).empty() || !tableOf(texts::overlayTranslations(), code).empty();
}

// One language's complete table. Later entries win: English base, English overlay, own base, own overlay; the own
// overlay lies on the English overlay, so the keys it leaves out stay English even where the own base translates
// them.
TextMap composeTable(QStringView code)
{
    const texts::TextTable englishOverlay = tableOf(texts::overlayTranslations(), u"en");
    TextMap table;
    addEntries(table, tableOf(texts::baseTables(), u"en"));
    addEntries(table, englishOverlay);
    addEntries(table, tableOf(texts::baseTables(), code));
    if (const texts::TextTable overlay = tableOf(texts::overlayTranslations(), code); !overlay.empty()) {
        addEntries(table, englishOverlay);
        addEntries(table, overlay);
    }
    return table;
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
    // Only the languages asked for are composed: the intro asks for a text before its first frame, and composing
    // every language's table there took a third of the time the intro's views take to make.
    static QMutex mutex;
    static QHash<QString, TextMap> tables;
    const QString code = hasOwnTable(languageCode) ? languageCode : QStringLiteral("en");
    const QMutexLocker locker(&mutex);
    auto table = tables.constFind(code);
    if (table == tables.cend())
        table = tables.insert(code, composeTable(code));
    return table->value(key, key);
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
        // A language with neither table shares the English one (implicitly shared, no copy).
        const TextMap english = composeTable(u"en");
        QHash<QString, TextMap> result;
        for (const QString &code : supportedLocales())
            result.insert(code, hasOwnTable(code) ? composeTable(code) : english);
        return result;
    }();
    return complete;
}
