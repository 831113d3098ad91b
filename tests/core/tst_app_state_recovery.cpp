// What the app state does with stored data it cannot read, and with stores that refuse a write: over real files.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include "core/app_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "platform/store_error.h"
#include "store_snapshot.h"
#include "platform/profile_lock.h"
#include "support/child_test_run.h"
#include "support/small_disk.h"
#include "support/temp_app_folders.h"
#include "support/unreachable_service.h"

namespace {

// The record becomes a JSON string and is not parsed. The lists in the store hold records this
// way, so reading one takes a second parse of the element's text.
Json text(const std::string &record)
{
    return Json(record);
}

// Two children, Ana (c1) with 41 tracker entries and Ben (c2) with 70, stored newest first. `badEntry`: the
// index of an entry whose diaperWet is the text "yes", or -1.
Json familyValues(int badEntry)
{
    Json values = Json::object();
    values["children"] = Json::array({text(R"({"id":"c1","name":"Ana"})"), text(R"({"id":"c2","name":"Ben"})")});
    values["currentChildId"] = "c1";
    values["onboardingSeen"] = true;
    Json entries = Json::array();
    // Entry i is made i minutes before noon on 1 March 2026: t0 at 12:00, t40 at 11:20, t110 at
    // 10:10. The times are fixed, so two calls with the same argument give the same texts, which
    // lets a test rebuild an expected record.
    for (int i = 0; i < 111; ++i) {
        const QDateTime at = QDateTime(QDate(2026, 3, 1), QTime(12, 0)).addSecs(-60 * i);
        // The id repeats the index: t0 to t40 are Ana's, t41 to t110 are Ben's. Tests rely on this
        // when they damage t40 or delete t100.
        Json entry = {{"id", "t" + std::to_string(i)},
                      {"childId", i < 41 ? "c1" : "c2"},
                      {"type", "diaper"},
                      {"createdAt", at.toString(Qt::ISODateWithMs).toStdString()},
                      {"note", ""},
                      {"imagePaths", Json::array()},
                      {"feedingType", "milk"},
                      {"diaperWet", true},
                      {"diaperDirty", false}};
        // The index starts at 0, so -1 matches no entry and leaves the whole list well formed.
        if (i == badEntry)
            entry["diaperWet"] = "yes";
        entries.push_back(entry.dump());
    }
    values["trackerEntries"] = entries;
    return values;
}

// A text that stands for a lone surrogate escape in a fixture: no JSON value can hold one.
constexpr const char *kLoneSurrogate = "<lone surrogate>";

// Writes the file directly and not through PreferenceStore, so that a fixture can hold wrongly
// typed values. A failed QVERIFY in here marks the test as failed but returns from this helper
// alone; the caller runs on.
void writeStoreFile(const QString &path, const Json &values)
{
    const Json doc = {{"format", "velmora-preferences"}, {"version", 1}, {"values", values}};
    // QFile creates a file but not its folders, and in a fresh profile the folder may not be there
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(doc.dump())
                   .replace(QByteArray("\"") + kLoneSurrogate + '"', QByteArray(R"("\ud800")")));
}

} // namespace

// Each test, and each row of a data-driven one, runs between init and cleanup with a folder and
// stores of its own. A restart of the app is played by destroying the state and calling loadState
// again on the same file.
class TestAppStateRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void unreadableDataIsKeptAsideAndNothingElseIsLost_data();
    void unreadableDataIsKeptAsideAndNothingElseIsLost();
    void aBackupIsNeverOverwritten();
    void aFailedWriteChangesNothing_data();
    void aFailedWriteChangesNothing();
    void onANearlyFullDiskNothingUnreadIsLost();

private:
    // Built from the current folders at each call, so it may be used only between init and
    // cleanup.
    QString prefsFile() const { return _folders->path(QStringLiteral("profile/prefs.json")); }
    std::unique_ptr<AppState> loadState(const QString &path = {});
    void blockWrites();
    void unblockWrites();

    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    // Not touched by loadState, so a second start within a test finds the secrets that the first
    // one stored.
    MemorySecureStore _secure;
};

// Assigning a new secure store drops the values that an earlier test or row left in the member.
void TestAppStateRecovery::init()
{
    _folders = std::make_unique<TempAppFolders>();
    _secure = MemorySecureStore();
}

// The store goes before the folder that holds its file. The states are locals of the tests, so
// they are gone by the time this runs.
void TestAppStateRecovery::cleanup()
{
    _prefs.reset();
    _folders.reset();
}

// One start of the app: the store is opened from the file again and a new state loads from it.
// This replaces _prefs, so a state from an earlier call must be destroyed first. If load raises,
// the new state is lost with the exception; a test that expects that has to build the state
// itself.
std::unique_ptr<AppState> TestAppStateRecovery::loadState(const QString &path)
{
    _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(path.isEmpty() ? prefsFile() : path));
    auto state = std::make_unique<AppState>(*_prefs, _secure, RoutingRegionService(unreachableGeoService()));
    state->load();
    return state;
}

// The store's folder becomes a plain file: no write can reach the store (the tests run as root, to whom a
// read-only folder is no obstacle).
void TestAppStateRecovery::blockWrites()
{
    const QString folder = QFileInfo(prefsFile()).absolutePath();
    // The folder is moved and not deleted, so that unblockWrites can bring the stored data back as
    // it was.
    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".moved")));
    // Opening for writing creates the empty file that now holds the folder's name; it is closed
    // when the function returns.
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

// Undoes blockWrites in reverse order: the plain file has to go before the folder can take its
// name again.
void TestAppStateRecovery::unblockWrites()
{
    const QString folder = QFileInfo(prefsFile()).absolutePath();
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(folder + QStringLiteral(".moved"), folder));
}

// Each row damages one thing in a sound store. It names the key under which the damaged part must
// be kept, its exact JSON text there, and what must still load beside it.
void TestAppStateRecovery::unreadableDataIsKeptAsideAndNothingElseIsLost_data()
{
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QString>("keptAs");
    QTest::addColumn<QString>("keptValue");
    QTest::addColumn<QStringList>("childNames");
    QTest::addColumn<int>("trackerEntries");
    QTest::addColumn<bool>("onboardingSeen");

    // A number where a boolean belongs is not converted: 1 is kept aside and onboardingSeen reads
    // as false, not as true.
    Json scalar = familyValues(-1);
    scalar["onboardingSeen"] = 1;
    QTest::newRow("wrongly typed scalar") << QByteArray::fromStdString(scalar.dump())
                                          << "onboardingSeen.unreadable" << "1" << QStringList{"Ana", "Ben"} << 111
                                          << false;
    // With no list to read, the state comes up with a single child named Baby. All 111 entries
    // still load, although the list naming their children does not.
    Json list = familyValues(-1);
    list["children"] = 7;
    QTest::newRow("wrongly typed list") << QByteArray::fromStdString(list.dump()) << "children.unreadable" << "7"
                                        << QStringList{"Baby"} << 111 << true;
    // One bad record costs the list only that record: t40 is kept aside in an array of its own,
    // still as text, and the other 110 load.
    const Json record = familyValues(40);
    const std::string badText = record["trackerEntries"][40].get<std::string>();
    QTest::newRow("one malformed record among many")
        << QByteArray::fromStdString(record.dump()) << "trackerEntries.unreadable"
        << QString::fromStdString(Json::array({badText}).dump()) << QStringList{"Ana", "Ben"} << 110 << true;
    // A null counts as a stored value that cannot be read, not as a missing one, so it is kept
    // aside too.
    Json null = familyValues(-1);
    null["reviewPromptShown"] = nullptr;
    QTest::newRow("null") << QByteArray::fromStdString(null.dump()) << "reviewPromptShown.unreadable" << "null"
                          << QStringList{"Ana", "Ben"} << 111 << true;
    // The record's content is good but its form is wrong: an object, not a text. It must be kept
    // as that object, without being turned into a text on the way.
    Json object = familyValues(-1);
    const Json recordObject = Json::parse(object["trackerEntries"][7].get<std::string>());
    object["trackerEntries"][7] = recordObject;
    QTest::newRow("an object where a record text belongs")
        << QByteArray::fromStdString(object.dump()) << "trackerEntries.unreadable"
        << QString::fromStdString(Json::array({recordObject}).dump()) << QStringList{"Ana", "Ben"} << 110 << true;
    // Kept as the escape that was in the file. A replacement character here would mean that the
    // stored text had been altered.
    Json surrogate = familyValues(-1);
    surrogate["deviceDisplayName"] = kLoneSurrogate;
    QTest::newRow("a lone surrogate escape") << QByteArray::fromStdString(surrogate.dump())
                                            << "deviceDisplayName.unreadable" << R"("\ud800")"
                                            << QStringList{"Ana", "Ben"} << 111 << true;
}

// Everything readable loads; what is not is kept aside as it was stored; the following adds, edits and deletes
// lose nothing of either; the next start finds it all again and has nothing new to tell.
void TestAppStateRecovery::unreadableDataIsKeptAsideAndNothingElseIsLost()
{
    QFETCH(QByteArray, values);
    QFETCH(QString, keptAs);
    QFETCH(QString, keptValue);
    QFETCH(QStringList, childNames);
    QFETCH(int, trackerEntries);
    QFETCH(bool, onboardingSeen);
    // The surrogate marker passes this parse as an ordinary string. It has to stay a marker until
    // writeStoreFile, because the real escape could not be held in a Json value.
    writeStoreFile(prefsFile(), Json::parse(values.toStdString()));

    auto state = loadState();
    // The fault lies in one value, so the file as a whole must not have been set aside.
    QCOMPARE(_prefs->setAsideFile(), QString());
    QVERIFY(state->loaded());
    QStringList names;
    for (const ChildProfile &child : state->children())
        names.append(child.name());
    QCOMPARE(names, childNames);
    QCOMPARE(state->trackerEntries().size(), trackerEntries);
    QCOMPARE(state->onboardingSeen(), onboardingSeen);
    // The fixture holds none of these three, so the state has to supply them even when another
    // value is unreadable.
    QVERIFY(!state->deviceId().isEmpty() && !state->sourceStreamId().isEmpty());
    QVERIFY(!state->sourcePairingCode().isEmpty());
    QCOMPARE(state->unreadableData().size(), 1);
    QCOMPARE(state->unreadableData().first().keptAs, keptAs);
    QVERIFY(state->unreadableDataKeptAside());
    // The notice is handed out once: the first call takes it and the second finds nothing.
    QVERIFY(state->takeUnreadableDataNotice());
    QVERIFY(!state->takeUnreadableDataNotice());
    QCOMPARE(storedValueText(prefsFile(), keptAs), keptValue);

    // An add, an edit and a delete of each kind of thing the fixtures hold.
    BabyTrackerEntry::Fields note;
    note.type = QStringLiteral("note");
    note.note = QStringLiteral("after the repair");
    state->addTrackerEntry(note);
    // t100 is sound in every row, since the damaged entries are t7 and t40. One add and one delete
    // leave the number of entries as it was, 110 or 111.
    state->removeTrackerEntry(QStringLiteral("t100"));
    state->addChild(QStringLiteral("Cleo"));
    state->updateChild(state->children().first().id(), QStringLiteral("Renamed"));

    // The changes above wrote both lists again, and the part kept aside must have come through
    // them unaltered.
    QCOMPARE(storedValueText(prefsFile(), keptAs), keptValue);
    // Counts what is in the file, not in memory. In a row with a bad record the stored list must
    // have 110 items, which shows that the record was moved out and not left behind as well.
    const auto listSize = [this](const char *name) {
        return int(Json::parse(storedValueText(prefsFile(), QLatin1String(name)).toStdString()).size());
    };
    QCOMPARE(listSize("trackerEntries"), trackerEntries);
    QCOMPARE(listSize("children"), childNames.size() + 1);

    // The state has to go before loadState replaces the store it was built on.
    state.reset();
    auto restarted = loadState();
    // The key with the kept part is not reported as unreadable itself, and the damaged value no
    // longer stands under its own key.
    QVERIFY(restarted->unreadableData().isEmpty());
    QVERIFY(!restarted->takeUnreadableDataNotice());
    QCOMPARE(restarted->trackerEntries().size(), trackerEntries);
    QCOMPARE(restarted->children().size(), childNames.size() + 1);
    // Ben had t41 to t110, 70 entries, and lost one. The result of 69 also shows that the added
    // note did not go to him. The row where the children could not be read has no c2 to ask for.
    if (childNames.size() == 2)
        QCOMPARE(restarted->trackerEntriesForChild(QStringLiteral("c2")).size(), 69); // t100 was Ben's
    QCOMPARE(storedValueText(prefsFile(), keptAs), keptValue);
}

// A value kept aside at one start and another unreadable value of the same key at a later one: both are kept.
void TestAppStateRecovery::aBackupIsNeverOverwritten()
{
    Json values = familyValues(-1);
    values["launchCount"] = "three";
    writeStoreFile(prefsFile(), values);
    // The returned state is destroyed at once; what matters is that this start has moved "three"
    // to launchCount.unreadable in the file.
    loadState();
    // Puts a second unreadable value under the key that the first start had repaired. The store is
    // then dropped, so that the next start reads from the file.
    _prefs->setString(QStringLiteral("launchCount"), QStringLiteral("four"));
    _prefs.reset();

    auto state = loadState();
    QCOMPARE(state->unreadableData().first().keptAs, QStringLiteral("launchCount.unreadable-2"));
    const auto stored = readStoreFile(prefsFile());
    // The values are compared as JSON text, hence the quotes inside the strings.
    QCOMPARE(stored.value(QStringLiteral("launchCount.unreadable")), QStringLiteral("\"three\""));
    QCOMPARE(stored.value(QStringLiteral("launchCount.unreadable-2")), QStringLiteral("\"four\""));
    // Neither text gives a number to go on from, so the count begins again and this start is the
    // first.
    QCOMPARE(state->launchCount(), 1);
}

void TestAppStateRecovery::aFailedWriteChangesNothing_data()
{
    QTest::addColumn<bool>("secureStoreFails");
    QTest::newRow("the preference file cannot be written") << false;
    QTest::newRow("the keychain refuses") << true;
}

// Choosing a child, saving a camera and recording an alert with a store that refuses: each raises, nothing in
// memory changes and nothing is announced; once the store works again the same operations are stored.
void TestAppStateRecovery::aFailedWriteChangesNothing()
{
    QFETCH(bool, secureStoreFails);
    writeStoreFile(prefsFile(), familyValues(-1));
    auto state = loadState();
    // Attached after the load, so signals from the load itself are not counted.
    QSignalSpy changed(state.get(), &AppState::changed);
    const auto camera =
        StreamHistoryItem::fromJson(parseJsonObject(QByteArray(R"({"streamId":"s1","code":"c1","name":"Crib"})")));
    if (secureStoreFails)
        _secure.setFailing(true);
    else
        blockWrites();

    // This raises in both rows, so choosing a child depends on the secure store as well as on the
    // preference file. Both must have accepted the change before memory follows.
    QVERIFY_THROWS_EXCEPTION(StoreError, state->selectChild(QStringLiteral("c2")));
    QCOMPARE(state->currentChildId(), QStringLiteral("c1"));
    // The monitor settings go with the chosen child, so they must not have moved on to Ben's while
    // the choice stayed with Ana.
    QCOMPARE(state->monitorSettings().babyName(), QStringLiteral("Ana"));
    QVERIFY_THROWS_EXCEPTION(StoreError, state->saveHistory(camera));
    QVERIFY(state->history().isEmpty());
    // These changes are tried only with the preference file blocked, while the secure store still
    // accepts writes.
    if (!secureStoreFails) {
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 state->addMonitorEventHistory(QStringLiteral("s1"), QStringLiteral("viewer"),
                                                               QStringLiteral("sound"), 0.9, 0.5, {}, {}, {}));
        QVERIFY(state->monitorEventHistory().isEmpty());
        BabyTrackerEntry::Fields note;
        note.createdAt = Timestamp::now();
        QVERIFY_THROWS_EXCEPTION(StoreError, state->addTrackerEntry(note));
        QCOMPARE(state->trackerEntries().size(), 111);
        // The note is newer than t0 and would head the list, so t0 in first place shows that
        // nothing was inserted.
        QCOMPARE(state->trackerEntries().first().id(), QStringLiteral("t0"));
        QVERIFY_THROWS_EXCEPTION(StoreError, state->removeChild(QStringLiteral("c2")));
        QCOMPARE(state->children().size(), 2);
        // Ben stays, so his password must stay too. Deleting secrets before the preference file is
        // written would leave a child without them.
        QVERIFY(_secure.values().contains(QStringLiteral("child:c2.directConnectionPassword")));
    }
    QCOMPARE(changed.count(), 0);

    if (secureStoreFails)
        _secure.setFailing(false);
    else
        unblockWrites();
    state->selectChild(QStringLiteral("c2"));
    state->saveHistory(camera);
    // One signal for each of the two changes, and none made up later for the attempts that failed.
    QCOMPARE(changed.count(), 2);
    const auto stored = readStoreFile(prefsFile());
    QCOMPARE(stored.value(QStringLiteral("currentChildId")), QStringLiteral("\"c2\""));
    QVERIFY(stored.value(QStringLiteral("history")).contains(QStringLiteral("Crib")));
}

// Gives empty bytes when the file cannot be opened. In the test below that would make the size 0,
// and the check of the free room would then fail.
static QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Room for the profile lock, not for the rewrite that keeps a bad record aside: nothing is said to be kept, the file
// stays exactly as it was through every change that fails, and the first change stored once there is room keeps
// the record aside with it; no later change drops it.
void TestAppStateRecovery::onANearlyFullDiskNothingUnreadIsLost()
{
    // The rest of the body runs in a child process. The parent starts it, takes over its result
    // and returns. A skip is looked at before the pass, so that it is reported as a skip.
    if (!ChildTestRun::isChild()) {
        const ChildTestRun::Result child = ChildTestRun::run(QProcessEnvironment::systemEnvironment());
        if (child.skipped)
            QSKIP("skipped in the child");
        QVERIFY2(child.passed, child.output.constData());
        return;
    }
    SmallDisk disk(512 * 1024);
    if (!disk.ready())
        QSKIP(qPrintable(disk.error()));
    const QString path = disk.filePath(QStringLiteral("Velmora/preferences.json"));
    writeStoreFile(path, familyValues(40));
    const QByteArray before = fileBytes(path);
    // Asks for half the file's size. The room actually left may differ, so the next line requires
    // it to be less than a full second copy needs.
    const qint64 room = disk.fillLeaving(before.size() / 2);
    QVERIFY2(room < before.size(), qPrintable(QStringLiteral("%1 free for %2").arg(room).arg(before.size())));
    ProfileLock lock(disk.filePath(QStringLiteral("Velmora/profile.lock")));
    QCOMPARE(lock.claim(QString(), QString()), ProfileLock::Claim::Held);

    _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(path));
    // Built here and not by loadState, because load raises and the state has to be examined
    // afterwards.
    auto state = std::make_unique<AppState>(*_prefs, _secure, RoutingRegionService(unreachableGeoService()));
    QVERIFY_THROWS_EXCEPTION(StoreError, state->load());
    // The failed write does not undo the reading: the state is usable and holds the 110 good
    // entries, while the bad one is known but so far exists only in the old file.
    QVERIFY(state->loaded());
    QCOMPARE(state->trackerEntries().size(), 110);
    QCOMPARE(state->unreadableData().size(), 1);
    QVERIFY(!state->unreadableDataKeptAside());
    QCOMPARE(fileBytes(path), before);

    BabyTrackerEntry::Fields note;
    note.note = QStringLiteral("while the disk is full");
    note.createdAt = Timestamp::now();
    // Writing the list now would store it without t40. The attempt has to fail as a whole, because
    // the file still holds the only copy of that record.
    QVERIFY_THROWS_EXCEPTION(StoreError, state->addTrackerEntry(note));
    QVERIFY_THROWS_EXCEPTION(StoreError, state->selectChild(QStringLiteral("c2")));
    QCOMPARE(state->trackerEntries().size(), 110);
    QCOMPARE(fileBytes(path), before);

    disk.freeRoom();
    state->selectChild(QStringLiteral("c2")); // a change of another key
    // Choosing a child does not concern the entries, yet its write also brings the pending record
    // into its place.
    QVERIFY(state->unreadableDataKeptAside());
    // Taken from a newly built fixture, whose fixed times make its text equal to the one written
    // at the start.
    const QString badRecord = QString::fromStdString(Json::array({familyValues(40)["trackerEntries"][40]}).dump());
    QCOMPARE(storedValueText(path, QStringLiteral("trackerEntries.unreadable")), badRecord);
    state->addTrackerEntry(note);
    state->removeTrackerEntry(QStringLiteral("t0"));
    QCOMPARE(storedValueText(path, QStringLiteral("trackerEntries.unreadable")), badRecord);

    state.reset();
    // The path is passed on, since the default would open a file in the temporary folders and not
    // on the small disk. The count stays 110: the note came in and t0 went out.
    auto restarted = loadState(path);
    QVERIFY(restarted->unreadableData().isEmpty());
    QCOMPARE(restarted->trackerEntries().size(), 110);
    QCOMPARE(restarted->currentChildId(), QStringLiteral("c2"));
    QCOMPARE(storedValueText(path, QStringLiteral("trackerEntries.unreadable")), badRecord);
}

QTEST_GUILESS_MAIN(TestAppStateRecovery)
#include "tst_app_state_recovery.moc"
