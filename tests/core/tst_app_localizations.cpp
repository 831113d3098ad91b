/*
 * Checks the app's text tables and the language lookup built on them. Key lists above the test
 * class state which keys each language's overlay translates, and small helpers turn the
 * string-view tables into Qt lists and sets that can be compared. The tests go from the raw tables
 * to the merged ones that textOverlays() and completeTexts() return, and on to single lookups
 * through t() and textFor(). The order they hold the lookup to, strongest first, is the language's
 * own overlay, the English overlay, the language's base table, the English base table.
 */
#include <algorithm>

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "core/app_localizations.h"
#include "core/app_localizations_delegate.h"
#include "core/texts/text_tables.h"
#include "text_catalogue.h"

namespace {

using TextMap = AppLocalizations::TextMap;

// A string_view carries its length and need not end in a zero byte, so the size is passed along
// instead of letting Qt search for the end.
QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Keeps the table's order and its repeated keys. The tests rely on this: the size of the list
// against the size of setOf() on it shows a key entered twice. A table with ok, ok and next gives
// a list of 3 and a set of 2.
QStringList keysOf(texts::TextTable table)
{
    QStringList keys;
    for (const texts::TextEntry &entry : table)
        keys.append(fromUtf8(entry.key));
    return keys;
}

// Collects the {name} marks of a text as a set, so a translation may move or repeat a mark and
// still match the English. Only letters count between the braces: "{count} of {count}" gives the
// single element {count}, while "{item1}" gives none. A text without marks gives an empty set.
QSet<QString> placeholdersOf(const QString &text)
{
    // Static, so the pattern is set up once and reused for the thousands of texts checked below.
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z]+\\}"));
    QSet<QString> found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// Order and repeats are lost here, so a test that cares about either also compares the list itself
// or its size.
QSet<QString> setOf(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

// These 18 keys matter beyond English: textOverlays() puts them beneath the other languages'
// overlays. Where a language's overlay leaves one out, the English text is shown even if that
// language's base table translates it. A key added to the English overlay therefore changes what
// Dutch or German shows unless their overlays translate it too.
const QStringList kEnglishOverlayKeys { "ok", "next", "done", "skip", "start", "off", "back", "noActivityYet",
    "microphoneFailed", "localLanServerFailed", "audioFailed", "cameraStreamStartFailed", "onboardingPairTitle",
    "onboardingPairBody", "onboardingAlertsTitle", "onboardingAlertsBody", "onboardingTalkTitle",
    "onboardingTalkBody" };

// Joined to the German, French and Spanish lists alone. None of these 16 keys is in
// kEnglishOverlayKeys, so the joined lists hold no key twice; an overlap would upset the size
// comparison in overlaysTranslateExactlyTheirKeys().
const QStringList kWatchSettingsKeys { "smartwatch", "smartwatchHelp", "watchDisplayMode", "watchVideoAndMeters",
    "watchMetersOnly", "watchVideoOnly", "watchShowSoundMeter", "watchShowMotionMeter", "watchShowBattery",
    "watchShowQuality", "watchShowTime", "watchShowTimeHelp", "watchKeepAwake", "watchKeepAwakeHelp",
    "watchHighContrast", "watchHighContrastHelp" };

// Italian has no base table, so a key outside these 67 and outside the English overlay shows its
// English base text. Six of them (next, start, off, back, noActivityYet, ok) are in the English
// overlay too, which makes the merged Italian overlay 18 + 67 - 6 = 79 keys.
const QStringList kItalianKeys { "settings", "home", "startStream", "addCamera", "startCameraCoachTitle",
    "startCameraCoachBody", "viewCameraCoachTitle", "viewCameraCoachBody", "worksWith", "share", "cancel", "connect",
    "save", "delete", "copyLink", "copied", "language", "systemLanguage", "general", "children", "streaming",
    "smartwatch", "lullabies", "advanced", "device", "deviceName", "talk", "listen", "alerts", "detect", "notify",
    "sound", "motion", "soundAlert", "motionAlert", "quality", "viewers", "battery", "statistics", "whiteNoise",
    "lullaby", "playLullaby", "stopLullaby", "volume", "nightLight", "flashlight", "screenLight", "brightness", "color",
    "customColor", "switchCamera", "selectCamera", "camera", "streamSettings", "localNetwork", "localNetworkUrl",
    "scanQr", "manual", "enterCode", "pairingCode", "webLink", "next", "start", "off", "back", "noActivityYet", "ok" };

// Shared by ten languages without a base table. Five of the 35 keys (next, start, off, back,
// noActivityYet) are also in the English overlay, so the merged overlay has 18 + 35 - 5 = 48 keys.
// `ok` is not among them, so these languages show the English one.
const QStringList kShortOverlayKeys { "settings", "home", "startStream", "addCamera", "share", "cancel", "connect",
    "save", "language", "systemLanguage", "general", "children", "streaming", "smartwatch", "lullabies", "advanced",
    "talk", "listen", "alerts", "sound", "motion", "quality", "viewers", "battery", "whiteNoise", "lullaby",
    "nightLight", "scanQr", "manual", "pairingCode", "next", "start", "off", "back", "noActivityYet" };

// Takes the list by value, so the shared constant stays as it is, and keeps the order of what is
// left. A key in `removed` that the list does not hold is passed over silently; a misspelt one
// shows only when a later comparison fails.
QStringList without(QStringList keys, const QStringList &removed)
{
    for (const QString &key : removed)
        keys.removeAll(key);
    return keys;
}

// The keys each language's overlay translates.
QHash<QString, QStringList> expectedOverlayKeys()
{
    // The resulting sizes are 18 for en, 18 - 1 = 17 for nl, 18 - 3 + 16 = 31 each for de, fr and
    // es, 67 for it and 35 for each of the last ten. A language left out here would be looked up
    // as an empty list and fail the overlay test.
    QHash<QString, QStringList> expected;
    expected.insert("en", kEnglishOverlayKeys);
    expected.insert("nl", without(kEnglishOverlayKeys, { "ok" }));
    for (const char *code : { "de", "fr", "es" })
        expected.insert(code, without(kEnglishOverlayKeys, { "ok", "done", "skip" }) + kWatchSettingsKeys);
    expected.insert("it", kItalianKeys);
    for (const char *code : { "pt", "hi", "id", "ja", "ko", "ru", "tr", "vi", "ar", "zh" })
        expected.insert(code, kShortOverlayKeys);
    return expected;
}

// The merged English table, overlay over base, as a lookup sees it. Tests that need the raw base
// entries use keysOf(texts::englishBase()) instead.
TextMap englishTexts()
{
    return AppLocalizations::completeTexts().value("en");
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data only fills the rows for the slot
// of the same name, which then runs once for each row, so the two must be renamed together and
// their column names and types must agree.
class TestAppLocalizations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // kTextCatalogue is a reference list of keys kept apart from the tables. The base table must
    // match it key for key, and no merged English text may be blank. A new text therefore needs
    // its catalogue entry, its entry in the English base and a new count in this test.
    void englishTableHoldsExactlyTheCatalogue()
    {
        QSet<QString> catalogue;
        for (const char *key : kTextCatalogue)
            catalogue.insert(QString::fromLatin1(key));
        // Counted on the set, so a key listed twice in the catalogue shows here as a smaller
        // number; the set comparisons below would not notice it.
        QCOMPARE(catalogue.size(), 617);

        const QStringList baseKeys = keysOf(texts::englishBase());
        QCOMPARE(baseKeys.size(), setOf(baseKeys).size()); // no key twice
        QCOMPARE(setOf(baseKeys), catalogue);
        // The merged table having the same keys as the base also means that the English overlay
        // only rewords existing keys and brings in none of its own.
        QCOMPARE(setOf(englishTexts().keys()), catalogue);
        for (const QString &key : catalogue)
            QVERIFY2(!englishTexts().value(key).trimmed().isEmpty(), qPrintable(key));
    }

    // Pins exact wordings, so a change to one of them in a table has to be repeated here on
    // purpose. The row name repeats the key, so a failure names the text concerned.
    void fixedEnglishWordings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("startStream") << QString("startStream") << QString("Start camera stream");
        QTest::newRow("startCameraCoachTitle")
            << QString("startCameraCoachTitle") << QString("Use this phone as the camera");
        QTest::newRow("startCameraCoachBody") << QString(
            "startCameraCoachBody") << QString("Tap Start camera stream on the phone you will point at your baby.");
        QTest::newRow("viewCameraCoachTitle")
            << QString("viewCameraCoachTitle") << QString("Use another phone as the viewer");
        QTest::newRow("viewCameraCoachBody")
            << QString("viewCameraCoachBody")
            << QString("Tap View camera stream on the phone or computer you want to use to watch your baby.");
        QTest::newRow("featureTourTitle") << QString("featureTourTitle") << QString("What Velmora can do");
        QTest::newRow("featureTourQrTitle") << QString("featureTourQrTitle") << QString("Pair securely with QR");
        QTest::newRow("featureTourTalkTitle") << QString("featureTourTalkTitle") << QString("Talk and listen");
        QTest::newRow("brandTagline") << QString("brandTagline") << QString("A calm little window into the nursery.");
        QTest::newRow("startupFeature1") << QString("startupFeature1")
                                         << QString("Direct LAN viewing works on the same Wi-Fi.");
        QTest::newRow("startupFeature2") << QString("startupFeature2")
                                         << QString("Sound alerts help you notice a restless moment.");
        QTest::newRow("startupFeature3") << QString("startupFeature3")
                                         << QString("Two-way talk lets you comfort from another room.");
        QTest::newRow("startupFeature4") << QString("startupFeature4")
                                         << QString("Night light can use the phone screen or flashlight.");
        QTest::newRow("startupFeature5") << QString("startupFeature5")
                                         << QString("Saved cameras reconnect after the stream restarts.");
        QTest::newRow("startupFeature6") << QString("startupFeature6")
                                         << QString("Lullabies can be played from the viewer.");
        QTest::newRow("settings") << QString("settings") << QString("Settings");
        QTest::newRow("faq") << QString("faq") << QString("FAQ");
        QTest::newRow("openFaq") << QString("openFaq") << QString("Open FAQ");
        QTest::newRow("faqTitle") << QString("faqTitle") << QString("Help and frequently asked questions");
        QTest::newRow("faqSearchHint") << QString("faqSearchHint") << QString("Search the FAQ");
        QTest::newRow("faqNoResults") << QString("faqNoResults") << QString("No matching questions found.");
        QTest::newRow("clearSearch") << QString("clearSearch") << QString("Clear search");
        QTest::newRow("faqCategoryGettingStarted")
            << QString("faqCategoryGettingStarted") << QString("Getting started");
        QTest::newRow("faqCategoryConnections") << QString("faqCategoryConnections") << QString("Connections");
        QTest::newRow("faqCategoryMonitoring") << QString("faqCategoryMonitoring") << QString("Monitoring");
        QTest::newRow("faqCategoryPrivacy") << QString("faqCategoryPrivacy") << QString("Privacy and safety");
        QTest::newRow("faqCategoryAccount") << QString("faqCategoryAccount") << QString("Account and children");
        QTest::newRow("faqCategoryDevices") << QString("faqCategoryDevices") << QString("Devices");
        QTest::newRow("faqStartCameraQ") << QString("faqStartCameraQ") << QString("How do I start a camera stream?");
        QTest::newRow("faqStartCameraA")
            << QString("faqStartCameraA")
            << QString("Use Start camera stream on the phone, tablet or computer that points at the baby. Choose the "
                       "child profile when asked, allow camera and microphone permissions, then share the QR code or "
                       "link with a viewer device.");
        QTest::newRow("faqViewCameraQ") << QString("faqViewCameraQ") << QString("How do I view a camera stream?");
        QTest::newRow("faqViewCameraA") << QString("faqViewCameraA")
                                        << QString(
                                               "Use View camera stream on the device you want to watch from. Scan the "
                                               "QR code, enter a pairing code, search the local network, or enter a "
                                               "local IP address when you are using a hotspot/manual setup.");
        // From here on the rows are the 18 keys of the English overlay. Their wordings pin the
        // overlay's text, which is the one shown where the base has an entry for the same key.
        QTest::newRow("ok") << QString("ok") << QString("OK");
        QTest::newRow("next") << QString("next") << QString("Next");
        QTest::newRow("done") << QString("done") << QString("Done");
        QTest::newRow("skip") << QString("skip") << QString("Skip");
        QTest::newRow("start") << QString("start") << QString("Start");
        QTest::newRow("off") << QString("off") << QString("Off");
        QTest::newRow("back") << QString("back") << QString("Back");
        QTest::newRow("noActivityYet") << QString("noActivityYet") << QString("No activity yet.");
        QTest::newRow("microphoneFailed") << QString("microphoneFailed") << QString("Microphone failed");
        QTest::newRow("localLanServerFailed") << QString("localLanServerFailed") << QString("Local LAN server failed");
        QTest::newRow("audioFailed") << QString("audioFailed") << QString("Audio failed");
        QTest::newRow("cameraStreamStartFailed")
            << QString("cameraStreamStartFailed") << QString("Camera stream could not start");
        QTest::newRow("onboardingPairTitle") << QString("onboardingPairTitle") << QString("Pair with QR");
        QTest::newRow("onboardingPairBody")
            << QString("onboardingPairBody")
            << QString("Show a QR code on the camera device and scan it from another device or browser.");
        QTest::newRow("onboardingAlertsTitle") << QString("onboardingAlertsTitle") << QString("Alerts and activity");
        QTest::newRow("onboardingAlertsBody")
            << QString("onboardingAlertsBody")
            << QString("Track viewers, sessions, sound, motion and connection events on the server.");
        QTest::newRow("onboardingTalkTitle") << QString("onboardingTalkTitle") << QString("Talk and Listen");
        QTest::newRow("onboardingTalkBody") << QString(
            "onboardingTalkBody") << QString("Use two-way audio, background audio, PiP and monitor controls.");
    }

    // Looks each wording up twice. `af` is a listed language without a table of its own, so its
    // result shows that the fallback ends at the same text as English, overlay wordings included:
    // the row `ok` must give OK for both.
    void fixedEnglishWordings()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(AppLocalizations(QStringLiteral("en")).t(key), text);
        QCOMPARE(AppLocalizations(QStringLiteral("af")).t(key), text);
    }

    // A base table is all or nothing: it holds the English key set with no key missing, added or
    // repeated. A partial translation goes into the overlays, where each language has its own list
    // of keys.
    void baseTablesTranslateEveryKey()
    {
        const QSet<QString> english = setOf(keysOf(texts::englishBase()));
        QStringList codes;
        for (const texts::LanguageTable &table : texts::baseTables()) {
            codes.append(fromUtf8(table.code));
            const QStringList keys = keysOf(table.entries);
            // Comes before the set comparison, which cannot see a repeated key.
            QVERIFY2(keys.size() == setOf(keys).size(), table.code.data());
            QCOMPARE(setOf(keys), english);
        }
        // The order of the tables is checked too, so a language added to baseTables() needs its
        // code at the same place here.
        QCOMPARE(codes, QStringList({ "en", "nl", "de", "fr", "es" }));
    }

    // Compares each raw overlay with the list stated for it, then its merged form. An extra
    // translation fails just as a missing one does, since it would cover a base text without
    // anyone having listed it.
    void overlaysTranslateExactlyTheirKeys()
    {
        const QHash<QString, QStringList> expected = expectedOverlayKeys();
        QStringList order;
        for (const texts::LanguageTable &table : texts::overlayTranslations()) {
            const QString code = fromUtf8(table.code);
            order.append(code);
            const QStringList keys = keysOf(table.entries);
            QVERIFY2(keys.size() == setOf(keys).size(), qPrintable(code));
            QVERIFY2(setOf(keys) == setOf(expected.value(code)), qPrintable(code));
            // With no repeats in the table and equal sets, a difference here can only come from a
            // key written twice in the expected list.
            QCOMPARE(keys.size(), expected.value(code).size());

            // The overlay as looked up: the English overlay under the language's own translations.
            const TextMap overlay = AppLocalizations::textOverlays().value(code);
            // For German, 18 English overlay keys joined with its own 31, of which 15 are shared,
            // give 34.
            QCOMPARE(setOf(overlay.keys()), setOf(kEnglishOverlayKeys) + setOf(keys));
        }
        QCOMPARE(order,
            QStringList(
                { "en", "nl", "de", "fr", "es", "it", "pt", "hi", "id", "ja", "ko", "ru", "tr", "vi", "ar", "zh" }));
    }

    // Compares the marks of each translation with those of the merged English text for the same
    // key, over base tables and overlays, then checks a few keys as they are looked up in each
    // supported language.
    void everyTranslationKeepsThePlaceholders()
    {
        const TextMap english = englishTexts();
        int checked = 0;
        // A failed QVERIFY2 in here returns from the lambda, not from the test: the rest of that
        // table is left out, the following tables are still checked, and the test counts as failed
        // all the same.
        auto check = [&](const texts::LanguageTable &table) {
            for (const texts::TextEntry &entry : table.entries) {
                const QString key = fromUtf8(entry.key);
                const QString text = fromUtf8(entry.text);
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(table.code.data() + QStringLiteral(" ") + key));
                QVERIFY2(placeholdersOf(text) == placeholdersOf(english.value(key)),
                    qPrintable(table.code.data() + QStringLiteral(" ") + key + ": " + text));
                ++checked;
            }
        };
        for (const texts::LanguageTable &table : texts::baseTables())
            check(table);
        for (const texts::LanguageTable &table : texts::overlayTranslations())
            check(table);
        // Guards against loops that passed because the tables were empty. Five base tables of 617
        // keys make 3085, the overlays 18 + 17 + 3 * 31 + 67 + 10 * 35 = 545, together 3630, so
        // the bound leaves ample room.
        QVERIFY(checked > 594);

        // The comparison above only holds translations against the English, so a mark lost in both
        // alike would pass it. These eight keys state their marks outright, and textFor() is asked
        // for them in all 71 languages, which makes 568 lookups.
        const QHash<QString, QStringList> filled { { "camerasSelected", { "{count}" } },
            { "deleteCamerasConfirm", { "{count}" } }, { "recordLengthMinutes", { "{minutes}" } },
            { "attachedImagesCount", { "{count}" } }, { "dangerZoneCount", { "{count}" } },
            { "watchAppMissingBody", { "{watch}" } }, { "exclusiveConnectionBody", { "{enable}", "{disable}" } },
            { "cloudRouteFailed", { "{error}" } } };
        for (auto it = filled.cbegin(); it != filled.cend(); ++it) {
            for (const QString &code : AppLocalizations::supportedLocales())
                QVERIFY2(placeholdersOf(AppLocalizations::textFor(code, it.key())) == setOf(it.value()),
                    qPrintable(code + " " + it.key()));
        }
    }

    // Covers the order of the tables, locale forms such as pt-BR, and two fallbacks: an unknown or
    // empty language reads as English, and an unknown key comes back as itself.
    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "=en" means the English text, "!en" a different one

        // The English overlay wins over a base translation that the language's overlay leaves out.
        QTest::newRow("de ok") << QString("de") << QString("ok") << QString("OK");
        QTest::newRow("de done") << QString("de") << QString("done") << QString("Done");
        QTest::newRow("de skip") << QString("de") << QString("skip") << QString("Skip");
        // German translates `next` in its own overlay, so here its translation stands, unlike
        // `ok`, `done` and `skip` above.
        QTest::newRow("de next") << QString("de") << QString("next") << QString("!en");
        QTest::newRow("de base key") << QString("de") << QString("faqTitle") << QString("!en");
        QTest::newRow("nl ok") << QString("nl") << QString("ok") << QString("OK");
        QTest::newRow("nl done") << QString("nl") << QString("done") << QString("!en");
        QTest::newRow("it skip") << QString("it") << QString("skip") << QString("Skip");
        QTest::newRow("it onboarding") << QString("it") << QString("onboardingPairTitle") << QString("Pair with QR");
        QTest::newRow("it translated") << QString("it") << QString("settings") << QString("!en");
        QTest::newRow("ja settings") << QString("ja") << QString("settings") << QString("!en");
        // Japanese has no base table, and neither its overlay nor the English one holds faqTitle,
        // so the lookup ends at the English base.
        QTest::newRow("ja faqTitle") << QString("ja") << QString("faqTitle")
                                     << QString("Help and frequently asked questions");
        QTest::newRow("af") << QString("af") << QString("startStream") << QString("Start camera stream");
        // `iw` is read as `he`, a listed language without a table of its own, so the text shown is
        // the English one.
        QTest::newRow("he via iw") << QString("iw") << QString("settings") << QString("Settings");
        QTest::newRow("unknown language") << QString("xx") << QString("settings") << QString("Settings");
        QTest::newRow("empty language") << QString("") << QString("cancel") << QString("Cancel");
        QTest::newRow("pt-BR") << QString("pt-BR") << QString("settings") << QString("!en");
        QTest::newRow("zh-Hant-TW") << QString("zh_Hant_TW") << QString("settings") << QString("!en");
        QTest::newRow("unknown key en") << QString("en") << QString("zzz") << QString("zzz");
        QTest::newRow("unknown key de") << QString("de") << QString("zzz") << QString("zzz");
        QTest::newRow("unknown key af") << QString("af") << QString("noSuchKey") << QString("noSuchKey");
    }

    // "!en" is a marker, not a text: the result must be non-empty and differ from the English,
    // which leaves the translation free to be reworded. Other expected values are compared word
    // for word.
    void lookup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString text = AppLocalizations(locale).t(key);
        const QString english = AppLocalizations(QStringLiteral("en")).t(key);
        if (expected == "!en")
            QVERIFY2(!text.isEmpty() && text != english, qPrintable(text));
        else
            QCOMPARE(text, expected);
    }

    void overlayTranslationWinsOverBase()
    {
        // Dutch words `microphoneFailed` differently in its base table and its overlay: the overlay's text is shown.
        const QString overlay = AppLocalizations::textOverlays().value("nl").value("microphoneFailed");
        QString baseText;
        for (const texts::TextEntry &entry : texts::dutchBase()) {
            if (entry.key == "microphoneFailed")
                baseText = fromUtf8(entry.text);
        }
        // Without this condition the next comparison would prove nothing: if both Dutch texts were
        // equal, it would pass whichever table had won.
        QVERIFY(!baseText.isEmpty() && baseText != overlay);
        QCOMPARE(AppLocalizations(QStringLiteral("nl")).t("microphoneFailed"), overlay);
        // The German overlay itself leaves `ok` out, so finding it here shows that textOverlays()
        // returns the overlays already merged with the English one.
        QCOMPARE(AppLocalizations::textOverlays().value("de").value("ok"), QStringLiteral("OK"));
    }

    // Each listed language must have a table as large as the English one. Size alone does not tell
    // what fills it, so a language without translations must also equal the English table entry
    // for entry.
    void everyLanguageHasACompleteTable()
    {
        const auto &complete = AppLocalizations::completeTexts();
        QCOMPARE(complete.size(), 71);
        const int englishSize = englishTexts().size();
        // The sixteen languages that have a base table or an overlay. A language given its first
        // translations has to be added here, or the comparison with the English table fails for
        // it.
        const QSet<QString> ownTables { "en", "nl", "de", "fr", "es", "it", "pt", "hi", "id", "ja", "ko", "ru", "tr",
            "vi", "ar", "zh" };
        for (const QString &code : AppLocalizations::supportedLocales()) {
            QVERIFY2(complete.contains(code), qPrintable(code));
            QCOMPARE(complete.value(code).size(), englishSize);
            if (!ownTables.contains(code))
                QVERIFY2(complete.value(code) == englishTexts(), qPrintable(code));
        }
    }

    void lookupAgreesWithTheCompleteTables()
    {
        // Each language is composed on its own for a lookup; it holds what the complete tables hold.
        const auto &complete = AppLocalizations::completeTexts();
        QStringList codes = AppLocalizations::supportedLocales();
        // Going backwards asks for the languages in another order than the list's, so a table that
        // depended on one composed before it would show a difference. In all this makes 71 * 617 =
        // 43807 lookups.
        std::reverse(codes.begin(), codes.end());
        for (const QString &code : codes) {
            const TextMap &table = complete.value(code);
            for (auto it = table.cbegin(); it != table.cend(); ++it)
                QVERIFY2(AppLocalizations::textFor(code, it.key()) == it.value(), qPrintable(code + " " + it.key()));
        }
    }

    // Pins the length and a few positions of the list. A language inserted in the middle shifts
    // the indexes behind it, so the counts and the positions have to be changed together.
    void languageNamesInListOrder()
    {
        const auto &names = AppLocalizations::languageNames();
        QCOMPARE(names.size(), 71);
        QCOMPARE(names.first(), std::make_pair(QStringLiteral("af"), QStringLiteral("Afrikaans")));
        QCOMPARE(names.at(3), std::make_pair(QStringLiteral("en"), QStringLiteral("English")));
        QCOMPARE(names.at(6), std::make_pair(QStringLiteral("fr"), QStringLiteral("Francais")));
        QCOMPARE(names.at(37), std::make_pair(QStringLiteral("fil"), QStringLiteral("Filipino")));
        QCOMPARE(names.at(54), std::make_pair(QStringLiteral("no"), QStringLiteral("Norwegian")));
        QCOMPARE(names.last(), std::make_pair(QStringLiteral("sv"), QStringLiteral("Svenska")));
        QSet<QString> codes;
        for (const auto &[code, name] : names) {
            codes.insert(code);
            // The names are kept to ASCII, hence Francais without the cedilla: that letter has the
            // value 231 and would fail the bound of 128.
            for (QChar c : name)
                QVERIFY2(c.unicode() < 128, qPrintable(name));
        }
        // 71 different codes out of 71 names means that no code occurs twice.
        QCOMPARE(codes.size(), 71);
        QCOMPARE(AppLocalizations::supportedLocales().size(), 71);
        // supportedLocales() has to follow the order of languageNames(); the first place and place
        // 54 are compared with the same codes as above.
        QCOMPARE(AppLocalizations::supportedLocales().first(), QStringLiteral("af"));
        QCOMPARE(AppLocalizations::supportedLocales().at(54), QStringLiteral("no"));
    }

    // A locale is cut down to its language: hyphen and underscore count alike, script, country and
    // encoding are dropped, capitals are lowered, and the withdrawn codes iw and in become he and
    // id. `nb` and `tl` are not turned into the listed `no` and `fil`, so both come out
    // unsupported.
    void canonicalCodeAndSupport_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("supported");
        QTest::newRow("plain") << QString("de") << QString("de") << true;
        QTest::newRow("country") << QString("pt-BR") << QString("pt") << true;
        QTest::newRow("underscore") << QString("pt_BR") << QString("pt") << true;
        QTest::newRow("script") << QString("zh-Hant") << QString("zh") << true;
        QTest::newRow("script and country") << QString("zh_Hant_TW") << QString("zh") << true;
        QTest::newRow("posix") << QString("en_US.UTF-8") << QString("en") << true;
        QTest::newRow("upper case") << QString("FR-ca") << QString("fr") << true;
        QTest::newRow("withdrawn iw") << QString("iw") << QString("he") << true;
        QTest::newRow("withdrawn in") << QString("in-ID") << QString("id") << true;
        QTest::newRow("norwegian as chosen") << QString("no") << QString("no") << true;
        QTest::newRow("bokmal") << QString("nb") << QString("nb") << false;
        QTest::newRow("bokmal with country") << QString("nb-NO") << QString("nb") << false;
        QTest::newRow("filipino") << QString("fil") << QString("fil") << true;
        QTest::newRow("tagalog") << QString("tl") << QString("tl") << false;
        QTest::newRow("three letters unknown") << QString("yue") << QString("yue") << false;
        QTest::newRow("empty") << QString("") << QString("") << false;
    }

    // Support is judged on the reduced code, while the loaded object keeps both forms: for FR-ca,
    // languageCode() is fr and locale() is still FR-ca. load() also accepts an unsupported or
    // empty locale and reports its code unchanged instead of switching it to en.
    void canonicalCodeAndSupport()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QFETCH(bool, supported);
        QCOMPARE(AppLocalizations::canonicalLanguageCode(locale), code);
        QCOMPARE(AppLocalizationsDelegate::isSupported(locale), supported);
        QCOMPARE(AppLocalizationsDelegate::load(locale).languageCode(), code);
        QCOMPARE(AppLocalizationsDelegate::load(locale).locale(), locale);
    }

    void systemLocales()
    {
        // A QLocale names the language Qt recognised: Norwegian comes back as Bokmal ("nb"), which the list,
        // holding "no", does not support; a Brazilian or traditional Chinese locale is supported.
        QCOMPARE(AppLocalizations::canonicalLanguageCode(QLocale(QStringLiteral("pt_BR"))), QStringLiteral("pt"));
        QVERIFY(AppLocalizationsDelegate::isSupported(QLocale(QStringLiteral("pt_BR"))));
        QVERIFY(AppLocalizationsDelegate::isSupported(
            QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)));
        QVERIFY(AppLocalizationsDelegate::isSupported(QLocale(QLocale::Hebrew)));
        QVERIFY(!AppLocalizationsDelegate::isSupported(QLocale(QLocale::NorwegianBokmal)));
        QVERIFY(!AppLocalizationsDelegate::shouldReload());
    }
};

// The texts need no window, so a QCoreApplication is enough. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"
