/*
 * Exercises PreferenceStore against real files: value forms, missing keys, damaged documents,
 * failed writes and batches. Tests build a store on a path in a temporary folder, change it, then
 * look at the file's bytes or open another store on the same path to see what reached the disk.
 * The process tests start this same binary again to run one helper function, which takes the store
 * path from an environment variable and skips when that is empty. The full-disk test reruns itself
 * through ChildTestRun instead.
 */
#include <functional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/preference_store.h"
#include "platform/store_error.h"
#include "support/child_test_run.h"
#include "support/small_disk.h"

// Runs one test function of this binary in a child process with the store file in the environment.
static QProcess *startChild(const QString &function, const QString &file)
{
    // The caller owns the process. Destroying a QProcess that still runs kills it, so a test that
    // fails early leaves no child behind.
    auto *child = new QProcess;
    // setProcessEnvironment replaces the whole environment, so the variable is added to a copy of
    // the current one; the child keeps its search paths and Qt settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_CHILD_STORE"), file);
    child->setProcessEnvironment(env);
    // The parent sees no more than an exit code, so the child's own test output is passed through
    // to show which comparison failed.
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    // start() returns before the child is running; callers wait for it to start or finish.
    child->start(QCoreApplication::applicationFilePath(), TestProgram::argumentsForChild({ function }));
    return child;
}

// Empty when the variable is not set, which is how the child functions recognise an ordinary run
// of the whole test.
static QString childStore()
{
    return qEnvironmentVariable("VELMORA_CHILD_STORE");
}

// Qt Test runs every private slot without a _data ending as a test, the child helpers included, so
// those must skip when no store path was passed to them. The tests share no members: each builds
// its own folder and store.
class TestPreferenceStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesKeepTheirFormsAcrossProcesses();
    void childReadsForms();
    void readingAnotherFormRaises_data();
    void readingAnotherFormRaises();
    void removeAndMissingKeys();
    void unreadableFileIsSetAsideNotOverwritten_data();
    void unreadableFileIsSetAsideNotOverwritten();
    void aValueOfNoKnownFormCostsOnlyItsKey_data();
    void aValueOfNoKnownFormCostsOnlyItsKey();
    void failedWriteRaisesAndKeepsMemory();
    void aDiskThatFillsUpNeverCutsTheFile();
    void killedWriterLeavesAReadableFile();
    void childWritesForever();
    void nonFiniteDoubleRefused();
    void batchWritesTheFileOnce();
    void failedBatchPutsEveryKeyBack();
    void discardingBatchLeavesStoreAndFileAsTheyWere();
    void reopenedFileIsRewrittenInTheStoresOwnForm_data();
    void reopenedFileIsRewrittenInTheStoresOwnForm();
};

static QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened reads as empty, the same as a file with no bytes.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


void TestPreferenceStore::valuesKeepTheirFormsAcrossProcesses()
{
    // Declared before the child process so that it is destroyed after it: the folder is deleted
    // with this object and the child reads from it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.json"));
    {
        // The inner block destroys the store before the child starts, so the values can reach the
        // child through the file alone.
        PreferenceStore store = PreferenceStore::open(file);
        store.setBool(QStringLiteral("flag"), true);
        // The int 1 and the double 1.0 are the same number, so the file has to record which form
        // was stored. The child reads each back with its own getter and expects the other getter
        // to throw.
        store.setInt(QStringLiteral("count"), 1);
        store.setDouble(QStringLiteral("ratio"), 1.0);
        store.setString(QStringLiteral("name"), QStringLiteral("Zoë \"1\""));
        // A list of one text must not come back as a plain text, and the empty list below must not
        // come back as a missing key.
        store.setStringList(QStringLiteral("one"), {QStringLiteral("only")});
        store.setStringList(QStringLiteral("none"), {});
    }
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("childReadsForms"), file));
    QVERIFY(child->waitForFinished(20000));
    // Qt Test exits with the number of failed tests, so 0 means that no comparison in the child
    // failed.
    QCOMPARE(child->exitCode(), 0);
}

void TestPreferenceStore::childReadsForms()
{
    if (childStore().isEmpty())
        QSKIP("runs as the child of valuesKeepTheirFormsAcrossProcesses");
    PreferenceStore store = PreferenceStore::open(childStore());
    // Comparing whole optionals separates a missing key from a stored false, 0 or empty value.
    QCOMPARE(store.getBool(QStringLiteral("flag")), std::optional<bool>(true));
    QCOMPARE(store.getInt(QStringLiteral("count")), std::optional<qint64>(1));
    QCOMPARE(store.getDouble(QStringLiteral("ratio")), std::optional<double>(1.0));
    QCOMPARE(store.getString(QStringLiteral("name")), std::optional<QString>(QStringLiteral("Zoë \"1\"")));
    QCOMPARE(store.getStringList(QStringLiteral("one")), std::optional<QStringList>(QStringList{QStringLiteral("only")}));
    // An optional holding an empty list, which is not the same as an empty optional.
    QCOMPARE(store.getStringList(QStringLiteral("none")), std::optional<QStringList>(QStringList{}));
    // The int stays an int and the double a double, not interchangeable after the round trip.
    QVERIFY_THROWS_EXCEPTION(StoreError, store.getDouble(QStringLiteral("count")));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.getInt(QStringLiteral("ratio")));
}

void TestPreferenceStore::readingAnotherFormRaises_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("form");
    // Stored forms: b bool, i int, d double, s text, l list.
    const QStringList forms = {QStringLiteral("bool"), QStringLiteral("int"), QStringLiteral("double"),
                               QStringLiteral("text"), QStringLiteral("list")};
    // Must stay in the same order as forms: keys[n] is the key that holds a value of forms[n].
    const QStringList keys = {QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("d"), QStringLiteral("s"),
                              QStringLiteral("l")};
    for (int k = 0; k < keys.size(); ++k) {
        for (int f = 0; f < forms.size(); ++f) {
            // Equal indexes are the matching reads, which must not throw, so they get no row. That
            // leaves 5 * 5 - 5 = 20 rows; k = 1 with f = 2, for example, gives "int as double",
            // which reads key i with getDouble.
            if (k != f)
                QTest::addRow("%s as %s", qPrintable(forms[k]), qPrintable(forms[f])) << keys[k] << forms[f];
        }
    }
}

void TestPreferenceStore::readingAnotherFormRaises()
{
    QFETCH(QString, key);
    QFETCH(QString, form);
    QTemporaryDir dir;
    PreferenceStore store = PreferenceStore::open(dir.filePath(QStringLiteral("p.json")));
    store.setBool(QStringLiteral("b"), false);
    store.setInt(QStringLiteral("i"), 3);
    store.setDouble(QStringLiteral("d"), 2.5);
    // The text looks like a JSON list, so a getter that judged the form by the characters would
    // wrongly accept it as one.
    store.setString(QStringLiteral("s"), QStringLiteral("[1]"));
    store.setStringList(QStringLiteral("l"), {QStringLiteral("x")});

    // One getter runs per row, picked by the form column; the final else takes "list".
    if (form == QLatin1String("bool"))
        QVERIFY_THROWS_EXCEPTION(StoreError, store.getBool(key));
    else if (form == QLatin1String("int"))
        QVERIFY_THROWS_EXCEPTION(StoreError, store.getInt(key));
    else if (form == QLatin1String("double"))
        QVERIFY_THROWS_EXCEPTION(StoreError, store.getDouble(key));
    else if (form == QLatin1String("text"))
        QVERIFY_THROWS_EXCEPTION(StoreError, store.getString(key));
    else
        QVERIFY_THROWS_EXCEPTION(StoreError, store.getStringList(key));
}

void TestPreferenceStore::removeAndMissingKeys()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.json"));
    PreferenceStore store = PreferenceStore::open(file);
    // A missing key gives an empty optional, while a key holding another form throws.
    QVERIFY(!store.getBool(QStringLiteral("missing")).has_value());
    QVERIFY(!QFile::exists(file)); // reading creates nothing
    store.setString(QStringLiteral("a"), QStringLiteral("1"));
    store.setString(QStringLiteral("b"), QStringLiteral("2"));
    store.remove(QStringLiteral("a"));
    // Removing a key that was never stored must neither throw nor disturb the other keys.
    store.remove(QStringLiteral("never-there"));
    QCOMPARE(store.keys(), QStringList{QStringLiteral("b")});
    // A second store on the same path shows that the removal reached the file and not just the
    // first store's memory.
    QCOMPARE(PreferenceStore::open(file).keys(), QStringList{QStringLiteral("b")});
}

// In each row the document as a whole cannot be used, either because its JSON is cut off or
// because its outer structure is wrong. A single bad value in a sound document is handled
// differently, see aValueOfNoKnownFormCostsOnlyItsKey.
void TestPreferenceStore::unreadableFileIsSetAsideNotOverwritten_data()
{
    QTest::addColumn<QByteArray>("broken");
    QTest::newRow("cut off") << QByteArray(R"({"format": "velmora-preferences", "values": {"a": tru)");
    QTest::newRow("format not a text") << QByteArray(R"({"format": 5, "values": {"a": true}})");
    QTest::newRow("not an object") << QByteArray(R"(["velmora-preferences"])");
    QTest::newRow("values not an object") << QByteArray(R"({"format": "velmora-preferences", "values": [1]})");
    // The lone surrogate alone would cost only its key, but the text also ends inside "tr", so the
    // whole file must still be set aside.
    QTest::newRow("cut off after a value no reader accepts")
        << QByteArray(R"({"format": "velmora-preferences", "values": {"a": "\ud800", "b": tr)");
}

void TestPreferenceStore::unreadableFileIsSetAsideNotOverwritten()
{
    QFETCH(QByteArray, broken);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.json"));
    {
        // The block closes the file, which flushes it, before the store opens the same path.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(broken);
    }
    PreferenceStore store = PreferenceStore::open(file);
    // Damage does not make open() throw: the store starts empty and reports where the old file
    // went.
    QVERIFY(store.keys().isEmpty());
    QVERIFY(!store.setAsideFile().isEmpty());
    // This write puts a new document at the original path. The set-aside file is compared after
    // it, so a write that reached the old bytes would show.
    store.setBool(QStringLiteral("fresh"), true);

    QFile aside(store.setAsideFile());
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), broken);
}

void TestPreferenceStore::failedWriteRaisesAndKeepsMemory()
{
    QTemporaryDir dir;
    // The store's folder is a plain file, so no write can succeed, even as root.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Opening succeeds although the path runs through a plain file; the failure appears at the
    // first write.
    PreferenceStore store = PreferenceStore::open(dir.filePath(QStringLiteral("blocker/p.json")));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.setInt(QStringLiteral("n"), 1));
    // A value that could not be written must not stay readable, or memory and file would disagree.
    QVERIFY(!store.contains(QStringLiteral("n")));
}

void TestPreferenceStore::killedWriterLeavesAReadableFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.json"));
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("childWritesForever"), file));
    QVERIFY(child->waitForStarted());
    // Let the child finish many whole-file writes, then kill it in the middle of one.
    QTRY_VERIFY(QFile::exists(file) && QFileInfo(file).size() > 100000);
    // The size check can pass as soon as the first list is written, before any generation is
    // stored. The extra wait gives the child time to store one and to go through further rewrites.
    QTest::qWait(300);
    // kill() ends the process at once, with no chance to finish a write or clean up.
    child->kill();
    // The file is opened only after the child is gone, so no write of its can still be under way.
    child->waitForFinished();

    PreferenceStore store = PreferenceStore::open(file);
    QVERIFY2(store.setAsideFile().isEmpty(), "a killed writer left a torn file");
    // value() throws if the key is missing, which fails the test as well.
    const QStringList list = store.getStringList(QStringLiteral("entries")).value();
    QCOMPARE(list.size(), 2000);
    const qint64 generation = store.getInt(QStringLiteral("generation")).value();
    QVERIFY(generation >= 1);
    // The generation is written just after its entries, so the kill may fall between the two writes.
    const QString first = list.first();
    // If the child stored the entries of generation 8 and died before storing the number, the file
    // holds entry-8-0 with generation 7, so generation + 1 is accepted too. A wider gap would mean
    // that a write was lost.
    QVERIFY2(first == QStringLiteral("entry-%1-0").arg(generation)
                 || first == QStringLiteral("entry-%1-0").arg(generation + 1),
             qPrintable(first));
}

void TestPreferenceStore::childWritesForever()
{
    if (childStore().isEmpty())
        QSKIP("runs as the child of killedWriterLeavesAReadableFile");
    PreferenceStore store = PreferenceStore::open(childStore());
    // The loop has no end condition; the parent's kill is what stops it.
    for (qint64 generation = 1;; ++generation) {
        QStringList entries;
        // Each entry is about 50 characters, so 2000 of them make a document of more than 100000
        // bytes, the size the parent waits for.
        for (int i = 0; i < 2000; ++i)
            entries.append(QStringLiteral("entry-%1-%2").arg(generation).arg(i) + QString(40, QLatin1Char('x')));
        // The first entry loses its padding so that the parent can compare it as a whole with the
        // generation number.
        entries.first() = QStringLiteral("entry-%1-0").arg(generation);
        // Both keys change in one document write each; a reader must never see a half-written file.
        store.setStringList(QStringLiteral("entries"), entries);
        // Must follow the entries. In the opposite order a kill between the two could leave the
        // number one ahead of the list, which the parent's check rejects.
        store.setInt(QStringLiteral("generation"), generation);
    }
}

void TestPreferenceStore::nonFiniteDoubleRefused()
{
    QTemporaryDir dir;
    PreferenceStore store = PreferenceStore::open(dir.filePath(QStringLiteral("p.json")));
    // JSON has no notation for infinity or NaN, so the store refuses them. The contains() check
    // below shows that the refused key is not left in memory either.
    QVERIFY_THROWS_EXCEPTION(StoreError, store.setDouble(QStringLiteral("x"), qInf()));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.setDouble(QStringLiteral("x"), qQNaN()));
    QVERIFY(!store.contains(QStringLiteral("x")));
}

void TestPreferenceStore::batchWritesTheFileOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.json"));
    PreferenceStore store = PreferenceStore::open(file);
    store.setString(QStringLiteral("gone"), QStringLiteral("x"));
    // The file as it stands before the batch, used to prove that nothing is written while the
    // batch is open.
    const QByteArray before = fileBytes(file);
    QStringList written;
    // The observer receives the key of a change once it has been written.
    store.setWriteObserver([&](const QString &key) { written.append(key); });
    {
        // While this object is open, set and remove change memory only; the file is written at
        // commit().
        PreferenceStore::WriteBatch batch(store);
        store.setInt(QStringLiteral("n"), 1);
        store.remove(QStringLiteral("gone"));
        store.setInt(QStringLiteral("n"), 2);
        QCOMPARE(store.getInt(QStringLiteral("n")), std::optional<qint64>(2)); // memory changes at once
        QCOMPARE(fileBytes(file), before);
        QVERIFY(written.isEmpty());
        batch.commit();
    }
    // The observer hears of every change in call order, repeats included: n was set twice and is
    // named twice, although the file was written once.
    QCOMPARE(written, (QStringList{"n", "gone", "n"}));
    PreferenceStore reopened = PreferenceStore::open(file);
    QCOMPARE(reopened.keys(), QStringList{QStringLiteral("n")});
    QCOMPARE(reopened.getInt(QStringLiteral("n")), std::optional<qint64>(2));

    // An exception passing through a batch still writes what was changed before it.
    try {
        // Opened without an unwind choice, so leaving the block through the exception writes the
        // flag even though commit() is never reached.
        PreferenceStore::WriteBatch batch(store);
        store.setBool(QStringLiteral("flag"), true);
        throw std::runtime_error("a later step failed");
    } catch (const std::runtime_error &) {
    }
    QCOMPARE(PreferenceStore::open(file).getBool(QStringLiteral("flag")), std::optional<bool>(true));
    store.setBool(QStringLiteral("after"), true); // writes go straight to the file again
    QVERIFY(PreferenceStore::open(file).contains(QStringLiteral("after")));
}

void TestPreferenceStore::failedBatchPutsEveryKeyBack()
{
    QTemporaryDir dir;
    // The folder does not exist yet, so the first write below has to create it.
    const QString folder = dir.filePath(QStringLiteral("store"));
    PreferenceStore store = PreferenceStore::open(folder + QStringLiteral("/p.json"));
    store.setString(QStringLiteral("kept"), QStringLiteral("old"));
    store.setInt(QStringLiteral("removed"), 7);
    // The store's folder becomes a plain file, so no later write can succeed, even as root.
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList written;
    store.setWriteObserver([&](const QString &key) { written.append(key); });

    PreferenceStore::WriteBatch batch(store);
    store.setString(QStringLiteral("kept"), QStringLiteral("new"));
    // Changing the same key twice tests what the store remembers: undoing must bring back "old",
    // the value before the batch, and not the "new" in between.
    store.setString(QStringLiteral("kept"), QStringLiteral("newer"));
    store.setBool(QStringLiteral("added"), true);
    store.remove(QStringLiteral("removed"));
    // The failed commit undoes each kind of change: kept is "old" again, added is gone, and
    // removed is back with 7.
    QVERIFY_THROWS_EXCEPTION(StoreError, batch.commit());
    QCOMPARE(store.getString(QStringLiteral("kept")), std::optional<QString>(QStringLiteral("old")));
    QVERIFY(!store.contains(QStringLiteral("added")));
    QCOMPARE(store.getInt(QStringLiteral("removed")), std::optional<qint64>(7));
    // The observer is told of written changes only, so a failed commit must not call it.
    QVERIFY(written.isEmpty());
}

// An operation that fails half-way (an exception through its batch) changes neither the memory nor the file.
void TestPreferenceStore::discardingBatchLeavesStoreAndFileAsTheyWere()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.json"));
    PreferenceStore store = PreferenceStore::open(file);
    store.setString(QStringLiteral("kept"), QStringLiteral("old"));
    QStringList written;
    store.setWriteObserver([&](const QString &key) { written.append(key); });
    try {
        // With Discard, an exception leaving the block drops the changes; a batch opened without
        // this choice would write them, as batchWritesTheFileOnce shows.
        PreferenceStore::WriteBatch batch(store, PreferenceStore::WriteBatch::OnUnwind::Discard);
        store.setString(QStringLiteral("kept"), QStringLiteral("new"));
        store.setBool(QStringLiteral("added"), true);
        QVERIFY(store.batchOpen());
        throw StoreError(QStringLiteral("the keychain refused"));
    } catch (const StoreError &) {
    }
    // The batch has to be closed by the unwinding, or later writes would stay in memory.
    QVERIFY(!store.batchOpen());
    QCOMPARE(store.getString(QStringLiteral("kept")), std::optional<QString>(QStringLiteral("old")));
    QVERIFY(!store.contains(QStringLiteral("added")));
    QVERIFY(written.isEmpty());
    // Reading the file through a new store shows that "added" never reached the disk.
    QCOMPARE(PreferenceStore::open(file).keys(), QStringList{QStringLiteral("kept")});
}

void TestPreferenceStore::reopenedFileIsRewrittenInTheStoresOwnForm_data()
{
    // The store's own file, then files edited by hand: each holds {"a": ["x \"1\"", "[{"], "n": 1.5, "b": true}.
    const QByteArray head = "{\"format\":\"velmora-preferences\",\"version\":1,\"values\":{";
    QTest::addColumn<QByteArray>("text");
    // One member per line and no spaces, the layout that the other rows depart from. The texts
    // hold escaped quotes and opening brackets, so code that finds the end of a value by counting
    // brackets must skip over strings.
    QTest::newRow("as the store writes it")
        << head + "\n\"a\":[\"x \\\"1\\\"\",\"[{\"],\n\"n\":1.5,\n\"b\":true\n}}\n";
    QTest::newRow("pretty printed")
        << QByteArray("{\n  \"format\": \"velmora-preferences\",\n  \"version\": 1,\n  \"values\": {\n"
                      "    \"a\": [\"x \\\"1\\\"\", \"[{\"],\n    \"n\": 1.5,\n    \"b\": true\n  }\n}\n");
    // Differs from the store's layout by the single space after the comma in the list.
    QTest::newRow("a space inside a value")
        << head + "\n\"a\":[\"x \\\"1\\\"\", \"[{\"],\n\"n\":1.5,\n\"b\":true\n}}\n";
    // n and b share a line, so splitting at line ends would take two members for one.
    QTest::newRow("two members on one line")
        << head + "\n\"a\":[\"x \\\"1\\\"\",\"[{\"],\n\"n\":1.5,\"b\":true\n}}\n";
    // The second line of the list starts with a quote, just as a member's line does.
    QTest::newRow("a value split over lines")
        << head + "\n\"a\":[\"x \\\"1\\\"\",\n\"[{\"],\n\"n\":1.5,\n\"b\":true\n}}\n";
}

// However a readable file was laid out, the first write after opening it lays the document out as a fresh store
// would (the first write after opening takes the values' text from the file when the store wrote that file).
void TestPreferenceStore::reopenedFileIsRewrittenInTheStoresOwnForm()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    // The expected bytes come from a second store filled through the setters, so the test does not
    // have to spell out the layout.
    const QString expectedFile = dir.filePath(QStringLiteral("expected.json"));
    PreferenceStore fresh = PreferenceStore::open(expectedFile);
    fresh.setStringList(QStringLiteral("a"), {QStringLiteral("x \"1\""), QStringLiteral("[{")});
    fresh.setDouble(QStringLiteral("n"), 1.5);
    // The rows hold b as true and the store under test changes it to false below, so both
    // documents end up with the same values. The setters here also follow the rows' key order,
    // since whole files are compared.
    fresh.setBool(QStringLiteral("b"), false);
    const QString file = dir.filePath(QStringLiteral("p.json"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    PreferenceStore store = PreferenceStore::open(file);
    // An unusual layout is still readable, so the file must not be set aside.
    QVERIFY(store.setAsideFile().isEmpty());
    QCOMPARE(store.getStringList(QStringLiteral("a")), std::optional<QStringList>(QStringList{QStringLiteral("x \"1\""), QStringLiteral("[{")}));
    store.setBool(QStringLiteral("b"), false);
    QCOMPARE(fileBytes(file), fileBytes(expectedFile));

    // The writes after it, as each value in turn changes, are the fresh store's too.
    const std::function<void(PreferenceStore &)> steps[] = {
        [](PreferenceStore &each) { each.setBool(QStringLiteral("b"), true); },
        [](PreferenceStore &each) { each.setDouble(QStringLiteral("n"), 2.5); },
        [](PreferenceStore &each) { each.setStringList(QStringLiteral("a"), {QStringLiteral("y")}); },
        [](PreferenceStore &each) { each.remove(QStringLiteral("n")); },
        [](PreferenceStore &each) { each.setInt(QStringLiteral("c"), 3); },
    };
    // The steps build on each other: b becomes true, n becomes 2.5, a becomes ["y"], n goes, c is
    // added. Comparing after each one shows a stale piece of text at the very step that should
    // have replaced it.
    for (const auto &step : steps) {
        step(store);
        step(fresh);
        QCOMPARE(fileBytes(file), fileBytes(expectedFile));
    }
}

// Each value is well-formed JSON by its grammar, yet none can be held as a bool, int, double, text
// or list of texts.
void TestPreferenceStore::aValueOfNoKnownFormCostsOnlyItsKey_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("an object") << QByteArray(R"({"a":1})");
    // One element that is not a text makes the whole list unreadable; "x" is not returned on its
    // own.
    QTest::newRow("an object among texts") << QByteArray(R"(["x",{"a":1}])");
    QTest::newRow("a lone surrogate escape") << QByteArray(R"("\ud800")");
    QTest::newRow("a lone surrogate in a list") << QByteArray(R"(["x","\udc00y"])");
    // The largest double is about 1.8e308.
    QTest::newRow("a number beyond a double") << QByteArray("1e400");
}

// The other keys read as stored; the value is held as it was written, kept aside unchanged, and its backup is
// written back byte for byte at every later write and opening.
void TestPreferenceStore::aValueOfNoKnownFormCostsOnlyItsKey()
{
    QFETCH(QByteArray, value);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.json"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The bad value sits between two good keys, so a reader that stopped at it would lose
        // "after".
        out.write(R"({"format": "velmora-preferences", "version": 1, "values": {"before": true, "bad": )" + value
                  + R"(, "after": ["x"]}})");
    }
    // The first opening reads the handwritten file, the second the one the store rewrote, so the
    // backup has to survive a full round trip.
    for (int opening = 0; opening < 2; ++opening) {
        PreferenceStore store = PreferenceStore::open(file);
        QCOMPARE(store.setAsideFile(), QString());
        QCOMPARE(store.getBool(QStringLiteral("before")), std::optional<bool>(true));
        QCOMPARE(store.getStringList(QStringLiteral("after")), std::optional<QStringList>(QStringList{"x"}));
        if (opening == 0) {
            // The key counts as present although no getter can return its value.
            QVERIFY(store.contains(QStringLiteral("bad")));
            QVERIFY_THROWS_EXCEPTION(StoreError, store.getStringList(QStringLiteral("bad")));
            QVERIFY_THROWS_EXCEPTION(StoreError, store.getString(QStringLiteral("bad")));
            // Has to come before remove(): it copies the value to the backup key while the
            // original still exists.
            QCOMPARE(store.keepAside(QStringLiteral("bad")), QStringLiteral("bad.unreadable"));
            store.remove(QStringLiteral("bad"));
        }
        // Changes a value at each opening, 0 and then 1, so that the document is written again
        // with the backup in it.
        store.setInt(QStringLiteral("written"), opening);
        QVERIFY(!store.contains(QStringLiteral("bad")));
        QVERIFY_THROWS_EXCEPTION(StoreError, store.getBool(QStringLiteral("bad.unreadable")));
        // The search includes the line break before the key and the comma after the value, so
        // extra or missing characters around the value fail too. The comma is there because
        // "written" follows the backup.
        QVERIFY2(fileBytes(file).contains("\n\"bad.unreadable\":" + value + ","), fileBytes(file).constData());
    }
}

// A disk with room for part of the new file: the write fails, the file stays whole and as it was.
void TestPreferenceStore::aDiskThatFillsUpNeverCutsTheFile()
{
    // The parent does no checking of its own: it runs the test in a child and passes on the skip,
    // failure or success.
    if (!ChildTestRun::isChild()) {
        const ChildTestRun::Result child = ChildTestRun::run(QProcessEnvironment::systemEnvironment());
        if (child.skipped)
            QSKIP("skipped in the child");
        QVERIFY2(child.passed, child.output.constData());
        return;
    }
    SmallDisk disk(256 * 1024);
    if (!disk.ready())
        QSKIP(qPrintable(disk.error()));
    const QString file = disk.filePath(QStringLiteral("p.json"));
    PreferenceStore store = PreferenceStore::open(file);
    // Makes the document larger than 30000 bytes, well above the 12 KiB of room left below.
    store.setString(QStringLiteral("long"), QString(30000, QLatin1Char('a')));
    const QByteArray before = fileBytes(file);
    // The remaining room must be smaller than the old document, because the next write needs space
    // for a slightly larger one. With 12288 bytes left it has to fail part-way.
    QVERIFY(disk.fillLeaving(12 * 1024) < before.size());

    QVERIFY_THROWS_EXCEPTION(StoreError, store.setBool(QStringLiteral("flag"), true));
    QVERIFY(!store.contains(QStringLiteral("flag")));
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList{"p.json"}); // no part-written file left

    // The same store object must be able to write again once there is room, without being
    // reopened.
    disk.freeRoom();
    store.setBool(QStringLiteral("flag"), true);
    PreferenceStore reopened = PreferenceStore::open(file);
    QCOMPARE(reopened.getBool(QStringLiteral("flag")), std::optional<bool>(true));
    QCOMPARE(reopened.getString(QStringLiteral("long"))->size(), 30000);
}

// Runs with a QCoreApplication and no display; startChild needs that application object to find
// the path of this binary.
QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"
