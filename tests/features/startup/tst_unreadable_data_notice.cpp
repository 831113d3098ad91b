// The start-up gate's notice of stored data the load kept aside: in the app's language, naming where, and once.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "models/json_support.h"
#include "features/startup/startup_gate_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"
#include "support/unreachable_service.h"

class TestUnreadableDataNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isInTheAppsLanguageAndShownOnce()
    {
        TempAppFolders folders;
        const QString path = folders.path(QStringLiteral("prefs.json"));
        {
            // A readable imported lullaby and one without its name and source.
            const Json readable = {{"id", "u1"}, {"name", "Mine"}, {"source", "/a.mp3"}};
            const Json unreadable = {{"id", "u2"}};
            const Json values = {{"languageCode", "de"}, {"lullabies", Json::array({readable.dump(), unreadable.dump()})}};
            const Json doc = {{"format", "velmora-preferences"}, {"version", 1}, {"values", values}};
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(doc.dump()));
        }
        PreferenceStore prefs = PreferenceStore::open(path);
        MemorySecureStore secure;
        AppState state(prefs, secure, RoutingRegionService(unreachableGeoService()));
        AppTexts texts;
        texts.setLanguage(QStringLiteral("de"));
        StartupGateState gate(state, texts);
        QCOMPARE(gate.takeUnreadableDataNotice(), QString()); // nothing to tell before the load
        state.load();
        QCOMPARE(state.lullabies().size(), 11); // the built-in ten and the readable one

        const QString notice = gate.takeUnreadableDataNotice();
        QVERIFY2(notice.startsWith(QStringLiteral("Einige gespeicherte Daten")), qPrintable(notice));
        QVERIFY(notice.contains(path));
        QVERIFY(notice.contains(QStringLiteral("lullabies.unreadable")));
        QCOMPARE(gate.takeUnreadableDataNotice(), QString());
    }
};

QTEST_GUILESS_MAIN(TestUnreadableDataNotice)
#include "tst_unreadable_data_notice.moc"
