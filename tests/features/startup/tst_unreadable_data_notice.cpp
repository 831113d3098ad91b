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
#include "platform/store_error.h"
#include "support/temp_app_folders.h"
#include "support/unreachable_service.h"

// Both tests write a preferences file by hand, open it through the real PreferenceStore, load an
// AppState from it and ask the gate for its notice. takeUnreadableDataNotice() hands the text out
// and clears it, so each test asks a second time and expects an empty string.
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
            // Each list entry is itself a string of dumped JSON, so one bad record can be refused
            // while the file around it still parses.
            const Json values = {{"languageCode", "de"}, {"lullabies", Json::array({readable.dump(), unreadable.dump()})}};
            const Json doc = {{"format", "velmora-preferences"}, {"version", 1}, {"values", values}};
            // Leaving the block closes the file, which puts its content on disk before the store
            // opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(doc.dump()));
        }
        PreferenceStore prefs = PreferenceStore::open(path);
        MemorySecureStore secure;
        // The region lookup is pointed at the unreachable test service, so the outcome does not
        // hang on a network answer.
        AppState state(prefs, secure, RoutingRegionService(unreachableGeoService()));
        AppTexts texts;
        // Nothing in this test carries the stored languageCode over to this AppTexts, so the
        // language is set here as well.
        texts.setLanguage(QStringLiteral("de"));
        StartupGateState gate(state, texts);
        QCOMPARE(gate.takeUnreadableDataNotice(), QString()); // nothing to tell before the load
        state.load();
        // Of the two stored records only u1 counts: 10 + 1 = 11.
        QCOMPARE(state.lullabies().size(), 11); // the built-in ten and the readable one

        const QString notice = gate.takeUnreadableDataNotice();
        QVERIFY2(notice.startsWith(QStringLiteral("Einige gespeicherte Daten")), qPrintable(notice));
        QVERIFY(notice.contains(path));
        // The notice names the key under which the refused record was kept, along with the file's
        // path checked above.
        QVERIFY(notice.contains(QStringLiteral("lullabies.unreadable")));
        QCOMPARE(gate.takeUnreadableDataNotice(), QString());
    }

    // Each row gives the file's content, the trouble to stage around it and how the notice must
    // begin. "none" means that the content alone is the trouble.
    void everyStoreProblemIsToldOnceWithItsPlace_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("expected"); // the notice's beginning; "{place}" stands for the place it names
        auto storeFile = [](const Json &values) {
            return QByteArray::fromStdString(
                Json{{"format", "velmora-preferences"}, {"version", 1}, {"values", values}}.dump());
        };
        // The record has an id but neither name nor source, so the load must try to move it aside,
        // and that needs a write.
        const QByteArray badRecord = storeFile(
            {{"onboardingSeen", true}, {"lullabies", Json::array({Json{{"id", "u2"}}.dump()})}});
        QTest::newRow("a file cut off") << QByteArray("{\"format\":\"velmora-preferences\",\"values\":{\"onb") << "none"
                                        << "The saved data could not be read at all. The file was kept unchanged as {place}";
        QTest::newRow("a file that is not JSON") << QByteArray("\x00\x01 not a store") << "none"
                                                 << "The saved data could not be read at all. The file was kept unchanged as {place}";
        QTest::newRow("data the store could not keep aside")
            << badRecord << "writes fail"
            << "Some saved data could not be read, and the store could not be changed to keep it aside. {place} is left";
        // The content is sound here; the problem is reported to the state through
        // noteFolderNotWritable(), and the folder itself stays as it is.
        QTest::newRow("a folder that cannot be written")
            << storeFile({{"onboardingSeen", true}})
            << "folder not writable" << "Velmora cannot write to its folder {place}";
    }

    // Each on the first page, once, naming the file or folder concerned, and never a first run that says nothing.
    void everyStoreProblemIsToldOnceWithItsPlace()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, problem);
        QFETCH(QString, expected);
        TempAppFolders folders;
        const QString folder = folders.path(QStringLiteral("profile"));
        const QString path = folder + QStringLiteral("/prefs.json");
        QVERIFY(QDir().mkpath(folder));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        PreferenceStore prefs = PreferenceStore::open(path);
        // This has to come after open(): the store must have read the bad record already, so that
        // the first thing to fail is the write that would keep it aside.
        if (problem == QLatin1String("writes fail")) {
            // The folder becomes a plain file once the store has read the file: no write can reach it
            // (root is not held back by a read-only folder).
            QVERIFY(QDir().rename(folder, folder + QStringLiteral(".moved")));
            // With a plain file under the folder's name, a path such as profile/prefs.json can be
            // neither opened nor created, whoever runs the test.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        MemorySecureStore secure;
        AppState state(prefs, secure, RoutingRegionService(unreachableGeoService()));
        if (problem == QLatin1String("folder not writable"))
            state.noteFolderNotWritable(folder);
        AppTexts texts;
        StartupGateState gate(state, texts);
        // A StoreError from the load is accepted only in the row whose writes fail; in another row
        // the comparison in the handler fails the test. The notice must be there even after the
        // throw.
        try {
            state.load();
        } catch (const StoreError &) {
            QCOMPARE(problem, QStringLiteral("writes fail"));
        }
        // The place depends on the trouble: the copy the store set aside for a file it could not
        // read, the original file when nothing could be moved, or else the folder.
        const QString place = problem == QLatin1String("none") ? prefs.setAsideFile()
            : problem == QLatin1String("writes fail")          ? path
                                                              : folder;
        // Without this check an empty place would simply vanish from the expected text, and the
        // comparison would no longer prove that a place is named.
        QVERIFY(!place.isEmpty());
        const QString notice = gate.takeUnreadableDataNotice();
        QVERIFY2(notice.startsWith(QString(expected).replace(QStringLiteral("{place}"), place)), qPrintable(notice));
        QVERIFY2(!notice.contains(QStringLiteral("was kept unchanged in")), qPrintable(notice));
        QCOMPARE(gate.takeUnreadableDataNotice(), QString());
    }
};

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestUnreadableDataNotice)
#include "tst_unreadable_data_notice.moc"
