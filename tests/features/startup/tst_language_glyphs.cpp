// Every interface language must be legible with the fonts the install step puts on the machine: each text of its
// table, its name in the language list and its name in its own script are laid out with the app's font (and Qt's
// font fallback, as a label does) without a single missing glyph (an empty box on screen).
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QTextLayout>
#include <QtTest>

#include "core/app_localizations.h"

using namespace Qt::StringLiterals;

namespace {

// Each language's own name in its own script: one sample of every script the 71 languages are written in, with the
// letters of its alphabet that neighbouring languages lack (Urdu's, Kazakh's, Romanian's...).
const QHash<QString, QString> &endonyms()
{
    static const QHash<QString, QString> names {
        { u"af"_s, u"Afrikaans"_s }, { u"sq"_s, u"Shqip ë ç"_s }, { u"am"_s, u"አማርኛ"_s }, { u"en"_s, u"English"_s },
        { u"nl"_s, u"Nederlands ĳ"_s }, { u"de"_s, u"Deutsch äöüß"_s }, { u"fr"_s, u"Français œ"_s },
        { u"es"_s, u"Español ñ ¿¡"_s }, { u"it"_s, u"Italiano"_s }, { u"pt"_s, u"Português ã õ"_s },
        { u"bg"_s, u"Български"_s }, { u"ca"_s, u"Català ŀl"_s }, { u"cs"_s, u"Čeština ř ů"_s }, { u"da"_s, u"Dansk æ ø å"_s },
        { u"el"_s, u"Ελληνικά"_s }, { u"et"_s, u"Eesti õ"_s }, { u"fa"_s, u"فارسی پ چ ژ گ"_s }, { u"fi"_s, u"Suomi"_s },
        { u"he"_s, u"עברית"_s }, { u"hi"_s, u"हिन्दी"_s }, { u"hr"_s, u"Hrvatski đ"_s }, { u"hu"_s, u"Magyar ő ű"_s },
        { u"is"_s, u"Íslenska þ ð"_s }, { u"id"_s, u"Bahasa Indonesia"_s }, { u"ja"_s, u"日本語 ひらがな カタカナ"_s },
        { u"ko"_s, u"한국어"_s }, { u"ru"_s, u"Русский ё"_s }, { u"tr"_s, u"Türkçe ğ ı ş"_s }, { u"vi"_s, u"Tiếng Việt ơ ư ạ"_s },
        { u"ar"_s, u"العربية"_s }, { u"zh"_s, u"中文 简体 繁體"_s }, { u"hy"_s, u"Հայերեն"_s }, { u"az"_s, u"Azərbaycan"_s },
        { u"eu"_s, u"Euskara"_s }, { u"be"_s, u"Беларуская ў"_s }, { u"bn"_s, u"বাংলা"_s }, { u"my"_s, u"မြန်မာ"_s },
        { u"fil"_s, u"Filipino"_s }, { u"gl"_s, u"Galego"_s }, { u"ka"_s, u"ქართული"_s }, { u"gu"_s, u"ગુજરાતી"_s },
        { u"kn"_s, u"ಕನ್ನಡ"_s }, { u"kk"_s, u"Қазақ тілі ә ғ ң ө ұ ү һ"_s }, { u"km"_s, u"ខ្មែរ"_s }, { u"ky"_s, u"Кыргызча"_s },
        { u"lo"_s, u"ລາວ"_s }, { u"lv"_s, u"Latviešu ā ķ ļ ņ"_s }, { u"lt"_s, u"Lietuvių ą ė į ų"_s },
        { u"mk"_s, u"Македонски ѓ ќ ѕ"_s }, { u"ml"_s, u"മലയാളം"_s }, { u"ms"_s, u"Bahasa Melayu"_s }, { u"mr"_s, u"मराठी"_s },
        { u"mn"_s, u"Монгол"_s }, { u"ne"_s, u"नेपाली"_s }, { u"no"_s, u"Norsk"_s }, { u"pa"_s, u"ਪੰਜਾਬੀ"_s },
        { u"pl"_s, u"Polski ł ż"_s }, { u"rm"_s, u"Rumantsch"_s }, { u"ro"_s, u"Română ș ț"_s }, { u"sr"_s, u"Српски ђ ћ џ"_s },
        { u"si"_s, u"සිංහල"_s }, { u"sl"_s, u"Slovenščina"_s }, { u"sk"_s, u"Slovenčina ľ ô"_s }, { u"sw"_s, u"Kiswahili"_s },
        { u"ta"_s, u"தமிழ்"_s }, { u"te"_s, u"తెలుగు"_s }, { u"th"_s, u"ไทย"_s }, { u"uk"_s, u"Українська ї є ґ"_s },
        { u"ur"_s, u"اردو ٹ ڈ ڑ ں ے"_s }, { u"zu"_s, u"isiZulu"_s }, { u"sv"_s, u"Svenska"_s },
    };
    return names;
}

// Whether laying out `text` with `font` (and its fallbacks) needs a font's "missing" glyph, glyph 0, anywhere.
bool needsMissingGlyph(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        if (run.glyphIndexes().contains(0))
            return true;
    }
    return false;
}

// The characters of `text` that no font, the given one or its fallbacks, has a glyph for.
QString missingCharacters(const QString &text, const QFont &font)
{
    if (!needsMissingGlyph(text, font))
        return {};
    QString missing;
    for (const QChar c : text) {
        if (!c.isSpace() && !c.isSurrogate() && !missing.contains(c) && needsMissingGlyph(QString(c), font))
            missing += c;
    }
    return missing.isEmpty() ? QStringLiteral("(a combination)") : missing;
}

} // namespace

class TestLanguageGlyphs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyLanguageRendersWithoutMissingGlyphs_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString &code : AppLocalizations::supportedLocales())
            QTest::newRow(qPrintable(code)) << code;
    }
    void everyLanguageRendersWithoutMissingGlyphs()
    {
        QFETCH(QString, code);
        QVERIFY2(endonyms().contains(code), "every listed language needs a sample of its script here");

        QStringList samples { endonyms().value(code) };
        for (const auto &[listed, name] : AppLocalizations::languageNames()) {
            if (listed == code)
                samples << name;
        }
        samples << AppLocalizations::completeTexts().value(code).values();

        // The labels' font, and the fixed family the camera's control buttons ask for.
        for (const QFont &font : { QGuiApplication::font(), QFont(QStringLiteral("DejaVu Sans")) }) {
            QStringList failures;
            for (const QString &sample : std::as_const(samples)) {
                const QString missing = missingCharacters(sample, font);
                if (!missing.isEmpty())
                    failures << QStringLiteral("\"%1\" lacks \"%2\"").arg(sample.left(40), missing);
            }
            QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 in %2: %3")
                                                        .arg(code, font.family(), failures.mid(0, 5).join(u"; "))));
        }
    }
};

QTEST_MAIN(TestLanguageGlyphs)
#include "tst_language_glyphs.moc"
