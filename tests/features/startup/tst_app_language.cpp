/*
 * Checks how the interface language is chosen and how a live shell follows a change of it. The
 * data-driven part feeds AppLanguage::resolve a choice and an ordered system list and compares the
 * result. The other part builds store, state and shell over a temporary folder, then counts
 * languageChanged while the stored choice changes. Neither opens a window, so a guiless main is
 * enough.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/app_state.h"
#include "features/startup/app_language.h"
#include "features/startup/app_shell.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"

class TestAppLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolve_data()
    {
        QTest::addColumn<QString>("chosen"); // empty: none chosen
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen wins over the system") << "de" << QStringList{"fr-FR", "fr"} << "de";
        // The code must come back exactly as chosen; QLocale would name Norwegian "nb".
        QTest::newRow("chosen code Qt would rewrite") << "no" << QStringList{"en-US"} << "no";
        QTest::newRow("system, country ignored") << "" << QStringList{"pt-BR", "pt"} << "pt";
        QTest::newRow("system, first supported in order") << "" << QStringList{"xx-XX", "nl-BE", "de"} << "nl";
        // "iw" is the old ISO 639 code for Hebrew, now "he".
        QTest::newRow("system, withdrawn code") << "" << QStringList{"iw-IL"} << "he";
        QTest::newRow("system, script and country") << "" << QStringList{"zh-Hant-TW"} << "zh";
        QTest::newRow("system outside the list") << "" << QStringList{"xx-XX"} << "af";
        QTest::newRow("C locale") << "" << QStringList{"C"} << "af";
        QTest::newRow("no system languages") << "" << QStringList{} << "af";
        // Gives "af" although "de" is supported: once there is a choice, the system list is not
        // consulted, even if the choice cannot be used.
        QTest::newRow("unsupported choice") << "tlh" << QStringList{"de"} << "af";
    }
    void resolve()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, system);
        QFETCH(QString, expected);
        const auto choice = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
        QCOMPARE(AppLanguage::resolve(choice, system), expected);
    }

    void shellRetranslatesAtOnceOnEveryChange()
    {
        TempAppFolders folders;
        PreferenceStore prefs = PreferenceStore::open(folders.path(QStringLiteral("p.json")));
        MemorySecureStore secure;
        AppState state(prefs, secure);
        AppShell shell(state, {QStringLiteral("fr-CA"), QStringLiteral("en")});
        QCOMPARE(shell.texts()->language(), QStringLiteral("fr"));

        QSignalSpy languageChanged(shell.texts(), &AppTexts::languageChanged);
        // The spy is attached before load(), so a needless change signal during loading would be
        // counted.
        state.load();
        QCOMPARE(languageChanged.count(), 0); // nothing stored: still the system's
        state.setLocale(QStringLiteral("de"));
        QCOMPARE(shell.texts()->language(), QStringLiteral("de"));
        QCOMPARE(shell.texts()->t(QStringLiteral("next")), QStringLiteral("Weiter"));
        state.setLocale(std::nullopt);
        QCOMPARE(shell.texts()->language(), QStringLiteral("fr"));
        // One signal for fr to de and one for de back to fr.
        QCOMPARE(languageChanged.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestAppLanguage)
#include "tst_app_language.moc"
