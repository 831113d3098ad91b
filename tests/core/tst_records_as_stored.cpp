// Stored records read and written back as they were stored: times the current zone cannot place, and fields, types
// and values this version does not know. Over real store files.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "core/app_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/child_test_run.h"
#include "support/temp_app_folders.h"
#include "support/unreachable_service.h"

namespace {

// A store file in the store's own layout (one value a line), so that the test can read back a value's exact text.
void writeStore(const QString &path, const std::vector<std::pair<std::string, Json>> &values)
{
    std::string doc = R"({"format":"velmora-preferences","version":1,"values":{)";
    // The order in the vector is the order in the file, and a comma precedes every value but the
    // first. Two values give a line for "children", a comma, then a line for "history". Keys are
    // not merged, so a caller must not pass the same one twice.
    for (std::size_t i = 0; i < values.size(); ++i)
        doc += (i ? ",\n" : "\n") + Json(values[i].first).dump() + ':' + values[i].second.dump();
    doc += "\n}}\n";
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(doc));
}

// The records of a stored list, as their texts in the file.
QStringList storedRecords(const QString &path, const char *key)
{
    // A file that cannot be opened or a key that is missing gives an empty list, so a caller
    // looking for a record fails instead of passing by accident.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Json doc = parseJsonObject(file.readAll());
    QStringList texts;
    const auto values = doc.at("values");
    if (!values.contains(key))
        return texts;
    // A record stored as text is returned exactly as that text, which allows comparison character
    // by character with what the test wrote. An item of another type is given as its JSON.
    for (const Json &item : values.at(key))
        texts.append(item.is_string() ? QString::fromStdString(item.get<std::string>()) : dumpJson(item));
    return texts;
}

// One child with the id c1, to which the tracker entries in the rows below belong.
const Json kChildren = Json::array({R"({"id":"c1","name":"Ana"})"});

} // namespace

// The tests write a store file, start the state on it, mostly change something, and then look at
// the file again. What counts is the text in the file, since the state itself does not show the
// data it could not read.
class TestRecordsAsStored : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { _folders = std::make_unique<TempAppFolders>(); }
    // Taken down in the order of use: the state was built on the store, and the store on a file in
    // the folder.
    void cleanup()
    {
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

    void timesTheZoneSkipsAreReadNearbyAndKeptAsStored_data();
    void timesTheZoneSkipsAreReadNearbyAndKeptAsStored();
    void aTimeThatIsNoTimeSetsItsRecordAside_data();
    void aTimeThatIsNoTimeSetsItsRecordAside();
    void unknownDataIsCarriedThrough_data();
    void unknownDataIsCarriedThrough();
    void settingsKeepWhatThisVersionDoesNotRead();

private:
    QString prefsFile() const { return _folders->path(QStringLiteral("profile/prefs.json")); }
    // The reference holds until the next loadState or cleanup, which destroy the state behind it.
    AppState &loadState();

    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<AppState> _state;
    MemorySecureStore _secure;
};

AppState &TestRecordsAsStored::loadState()
{
    // The old state goes first, because the next line replaces the store it was built on.
    _state.reset();
    _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(prefsFile()));
    _state = std::make_unique<AppState>(*_prefs, _secure, RoutingRegionService(unreachableGeoService()));
    _state->load();
    return *_state;
}

void TestRecordsAsStored::timesTheZoneSkipsAreReadNearbyAndKeptAsStored_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("readAt"); // UTC: the record's time, then its sleep start and end if any

    // 29 March 2026, 02:00-03:00 in Berlin does not exist: the clocks go from 02:00 winter time to 03:00 summer time.
    QTest::newRow("tracker entry, sleep in the gap")
        << QByteArray("trackerEntries")
        << QByteArray(R"({"id":"t1","childId":"c1","type":"sleep","createdAt":"2026-03-29T02:45:00.000","note":"",)"
                      R"("imagePaths":[],"sleepStartAt":"2026-03-29T02:15:00.000","sleepEndAt":"2026-03-29T02:45:00.000",)"
                      R"("feedingType":"milk","diaperWet":false,"diaperDirty":false})")
        << QStringList{"2026-03-29T01:45:00.000Z", "2026-03-29T01:15:00.000Z", "2026-03-29T01:45:00.000Z"};
    // The start, 02:30, lies in the gap and is read by winter time, UTC+1, as 01:30Z. The end,
    // 07:00, comes after the change and is read by summer time, UTC+2, as 05:00Z. The sleep thus
    // lasted three and a half hours, not the four and a half that the clock times suggest.
    QTest::newRow("tracker entry, sleep into summer time")
        << QByteArray("trackerEntries")
        << QByteArray(R"({"id":"t2","childId":"c1","type":"sleep","createdAt":"2026-03-29T07:00:00.000","note":"",)"
                      R"("imagePaths":[],"sleepStartAt":"2026-03-29T02:30:00.000","sleepEndAt":"2026-03-29T07:00:00.000",)"
                      R"("feedingType":"milk","diaperWet":false,"diaperDirty":false})")
        << QStringList{"2026-03-29T05:00:00.000Z", "2026-03-29T01:30:00.000Z", "2026-03-29T05:00:00.000Z"};
    QTest::newRow("alert")
        << QByteArray("monitorEventHistory")
        << QByteArray(R"({"id":"e1","streamId":"s1","role":"viewer","type":"sound","createdAt":"2026-03-29T02:30:00.000",)"
                      R"("score":0.9,"threshold":0.5,"childId":null,"childName":null,"streamName":null})")
        << QStringList{"2026-03-29T01:30:00.000Z"};
    // By winter time 02:50 is 01:50Z. The record carries no offset, and it must not gain one when
    // it is written again.
    QTest::newRow("saved camera")
        << QByteArray("history")
        << QByteArray(R"({"name":"Crib","streamId":"s1","code":"","serverWs":"","serverHttp":"",)"
                      R"("lastConnected":"2026-03-29T02:50:00.000","connectionMethod":"cloud","childId":null,)"
                      R"("childName":null,"deviceName":null})")
        << QStringList{"2026-03-29T01:50:00.000Z"};
}

// Read in Berlin's zone: each time is the instant the clock before the change would have shown (never the time of
// the load), sleep times stay, and after a change of the same list the record is stored with its text unchanged.
void TestRecordsAsStored::timesTheZoneSkipsAreReadNearbyAndKeptAsStored()
{
    // The time zone belongs to the whole process, so the row runs in a child that starts with TZ
    // already set. The parent only passes on the result, and its own zone stays as it is.
    if (!ChildTestRun::isChild()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        const ChildTestRun::Result child = ChildTestRun::run(env);
        QVERIFY2(child.passed, child.output.constData());
        return;
    }
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, readAt);
    writeStore(prefsFile(), {{"children", kChildren}, {key.toStdString(), Json::array({record.toStdString()})}});

    // Two starts: the first reads the record as the test wrote it, the second as the first start
    // stored it again. Each adds one record to the same list, so start + 1 records are found.
    for (int start = 0; start < 2; ++start) {
        AppState &state = loadState();
        QVERIFY(state.unreadableData().isEmpty());
        QStringList read;
        if (key == "trackerEntries") {
            QCOMPARE(state.trackerEntries().size(), start + 1);
            // Looked up by its id, because in the second round the list also holds the note added
            // in the first.
            const BabyTrackerEntry &entry = *std::find_if(
                state.trackerEntries().cbegin(), state.trackerEntries().cend(),
                [](const BabyTrackerEntry &e) { return e.id().startsWith(QLatin1Char('t')); });
            read = {entry.createdAt().toUtc().toIsoString()};
            // Both sleep times are optional values, so they are checked before they are
            // dereferenced.
            QVERIFY(entry.sleepStartAt() && entry.sleepEndAt());
            read += {entry.sleepStartAt()->toUtc().toIsoString(), entry.sleepEndAt()->toUtc().toIsoString()};
            BabyTrackerEntry::Fields note;
            note.note = QStringLiteral("a change of the list");
            note.createdAt = Timestamp::now();
            // Comes after the last use of `entry`, which refers into the list that this call
            // changes.
            state.addTrackerEntry(note);
        } else if (key == "monitorEventHistory") {
            QCOMPARE(state.monitorEventHistory().size(), start + 1);
            // New alerts stand in front, so the stored one is the last in both rounds.
            read = {state.monitorEventHistory().last().createdAt().toUtc().toIsoString()};
            state.addMonitorEventHistory(QStringLiteral("s2"), QStringLiteral("viewer"), QStringLiteral("motion"), 0.7,
                                         0.5, {}, {}, {});
        } else {
            QCOMPARE(state.history().size(), start + 1);
            const auto camera = std::find_if(state.history().cbegin(), state.history().cend(),
                                             [](const StreamHistoryItem &item) { return item.streamId() == "s1"; });
            QVERIFY(camera != state.history().cend());
            read = {camera->lastConnected().toUtc().toIsoString()};
            StreamHistoryItem::Fields other;
            // Gives s2 and then s3. A new id in each round adds a camera, where a repeated one
            // would stand for a camera already in the list.
            other.streamId = QStringLiteral("s%1").arg(start + 2);
            other.lastConnected = Timestamp::now();
            state.saveHistory(StreamHistoryItem(other));
        }
        QCOMPARE(read, readAt);
        // Checked after the list was written again. A whole record must be equal, so a time with
        // an offset added or members in another order would fail here.
        QVERIFY2(storedRecords(prefsFile(), key.constData()).contains(QString::fromUtf8(record)),
                 qPrintable(storedRecords(prefsFile(), key.constData()).join(QLatin1Char('\n'))));
    }
}

void TestRecordsAsStored::aTimeThatIsNoTimeSetsItsRecordAside_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("entry made at no time")
        << QByteArray("trackerEntries")
        << QByteArray(R"({"id":"t1","childId":"c1","type":"note","createdAt":"yesterday","note":"kept"})");
    // A missing time is treated like one that cannot be read: the record is set aside and no time
    // is made up for it.
    QTest::newRow("entry without its time")
        << QByteArray("trackerEntries") << QByteArray(R"({"id":"t1","childId":"c1","type":"note","note":"kept"})");
    // The time of the entry itself is good here. One bad optional time is enough to set the whole
    // record aside.
    QTest::newRow("sleep that began at no time")
        << QByteArray("trackerEntries")
        << QByteArray(R"({"id":"t1","childId":"c1","type":"sleep","createdAt":"2026-01-05T08:00:00.000",)"
                      R"("sleepStartAt":"at night"})");
    QTest::newRow("alert raised at no time")
        << QByteArray("monitorEventHistory")
        << QByteArray(R"({"id":"e1","streamId":"s1","type":"sound","createdAt":"soon"})");
    QTest::newRow("camera last connected at no time")
        << QByteArray("history") << QByteArray(R"({"streamId":"s1","lastConnected":"never"})");
    QTest::newRow("alert without its time")
        << QByteArray("monitorEventHistory") << QByteArray(R"({"id":"e1","streamId":"s1","type":"sound"})");
}

// Such a record is never given the time of the load: it is kept aside as it was stored, and the others load.
void TestRecordsAsStored::aTimeThatIsNoTimeSetsItsRecordAside()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, record);
    writeStore(prefsFile(), {{"children", kChildren}, {key.toStdString(), Json::array({record.toStdString()})}});
    AppState &state = loadState();
    // The record is the only one in its list, so all three lists must be empty, whichever the row
    // uses.
    QVERIFY(state.trackerEntries().isEmpty() && state.monitorEventHistory().isEmpty() && state.history().isEmpty());
    QCOMPARE(state.unreadableData().size(), 1);
    QCOMPARE(state.unreadableData().first().keptAs, QString::fromUtf8(key + ".unreadable"));
    // The kept list must be this one record and nothing else, in its original text.
    QCOMPARE(storedRecords(prefsFile(), (key + ".unreadable").constData()), QStringList{QString::fromUtf8(record)});
}

// The rows are of two sorts. Where keptAs is filled, the record cannot be shown and must be set
// aside whole, so there is no member to look for. Where it is empty, the record loads and `member`
// must still be in its stored text after a change.
void TestRecordsAsStored::unknownDataIsCarriedThrough_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("keptAs");  // empty: the record loads
    QTest::addColumn<QByteArray>("member"); // a member the record keeps through a change of itself or of its list

    QTest::newRow("entry of a type this version does not know")
        << QByteArray("trackerEntries")
        << QByteArray(R"({"id":"t1","childId":"c1","type":"bath","createdAt":"2026-01-05T08:00:00.000","note":""})")
        << "trackerEntries.unreadable" << QByteArray();
    // The type is known here and only the kind of feeding is not. Loading it as another kind would
    // change what was recorded, so the record is set aside.
    QTest::newRow("feeding of a kind this version does not know")
        << QByteArray("trackerEntries")
        << QByteArray(R"({"id":"t1","childId":"c1","type":"feeding","createdAt":"2026-01-05T08:00:00.000",)"
                      R"("feedingType":"bottle"})")
        << "trackerEntries.unreadable" << QByteArray();
    QTest::newRow("entry with a field this version does not read")
        << QByteArray("trackerEntries")
        << QByteArray(R"({"id":"t1","childId":"c1","type":"note","createdAt":"2026-01-05T08:00:00.000",)"
                      R"("note":"hi","mood":{"calm":true}})")
        << QString() << QByteArray(R"("mood":{"calm":true})");
    // The photos are shown without the 5, but the stored list must still have it in its place.
    QTest::newRow("a number among the photos")
        << QByteArray("trackerEntries")
        << QByteArray(R"({"id":"t1","childId":"c1","type":"note","createdAt":"2026-01-05T08:00:00.000",)"
                      R"("imagePaths":["/a.jpg",5]})")
        << QString() << QByteArray(R"("imagePaths":["/a.jpg",5])");
    // Here the record itself is changed and not just its list, so its text has to be written anew
    // with the birthday carried over.
    QTest::newRow("child with a birthday, renamed")
        << QByteArray("children") << QByteArray(R"({"id":"c1","name":"Ana","birthday":"2025-06-01"})") << QString()
        << QByteArray(R"("birthday":"2025-06-01")");
    QTest::newRow("camera with a field this version does not read, saved again")
        << QByteArray("history")
        << QByteArray(R"({"name":"Crib","streamId":"s1","lastConnected":"2026-01-05T08:00:00.000Z","zoom":2.5})")
        << QString() << QByteArray(R"("zoom":2.5)");
    // An unknown value in a field that is read sets the record aside, unlike the unknown field in
    // the row before, which is merely carried along.
    QTest::newRow("camera reached by a route this version does not know")
        << QByteArray("history")
        << QByteArray(R"({"name":"Crib","streamId":"s1","lastConnected":"2026-01-05T08:00:00.000Z",)"
                      R"("connectionMethod":"bluetooth"})")
        << "history.unreadable" << QByteArray();
    QTest::newRow("lullaby with a field this version does not read")
        << QByteArray("lullabies") << QByteArray(R"({"id":"u1","name":"Mine","source":"/a.mp3","loop":true})")
        << QString() << QByteArray(R"("loop":true)");
}

// A record with data this version does not know is never stored as another: what it cannot show is kept aside as
// stored; what it can show keeps what it does not read when the record, or its list, is written again.
void TestRecordsAsStored::unknownDataIsCarriedThrough()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, record);
    QFETCH(QString, keptAs);
    QFETCH(QByteArray, member);
    // When the row is about a child, its record takes the place of the usual one, and Ben is added
    // so that there is another child to choose.
    const Json children =
        key == "children" ? Json::array({record.toStdString(), R"({"id":"c2","name":"Ben"})"}) : kChildren;
    std::vector<std::pair<std::string, Json>> values{{"children", children}};
    // A row about children is already in the list of values; adding it here would write the key
    // twice.
    if (key != "children")
        values.emplace_back(key.toStdString(), Json::array({record.toStdString()}));
    writeStore(prefsFile(), values);

    AppState &state = loadState();
    // For a record that cannot be shown the test ends here: it is not loaded, and its text is kept
    // unaltered.
    if (!keptAs.isEmpty()) {
        QCOMPARE(state.unreadableData().size(), 1);
        QCOMPARE(state.unreadableData().first().keptAs, keptAs);
        QVERIFY(state.trackerEntries().isEmpty() && state.history().isEmpty());
        QCOMPARE(storedRecords(prefsFile(), keptAs.toUtf8().constData()), QStringList{QString::fromUtf8(record)});
        return;
    }
    QVERIFY(state.unreadableData().isEmpty());
    if (key == "trackerEntries") {
        QCOMPARE(state.trackerEntries().size(), 1);
        // Of the entries that load, one row alone has photos; the number among them does not show.
        if (record.contains("imagePaths"))
            QCOMPARE(state.trackerEntries().first().imagePaths(), QStringList{QStringLiteral("/a.jpg")});
        // Adding another entry writes the list again, although t1 itself is not changed.
        BabyTrackerEntry::Fields note;
        note.note = QStringLiteral("a change of the list");
        note.createdAt = Timestamp::now();
        state.addTrackerEntry(note);
    } else if (key == "children") {
        // The new name must reach the record without costing it the birthday. Choosing Ben
        // afterwards is one more change that c1's record has to come through.
        state.updateChild(QStringLiteral("c1"), QStringLiteral("Ana Maria"));
        state.selectChild(QStringLiteral("c2"));
    } else if (key == "history") {
        // Saved again as a new connection makes it: an item of its own, not a copy of the stored one.
        QCOMPARE(state.history().size(), 1);
        // This item has never seen the stored record, so it knows nothing of its extra field. The
        // field can survive only if saving takes it over from the stored camera with the same
        // stream id.
        StreamHistoryItem::Fields again;
        again.name = QStringLiteral("Crib");
        again.streamId = QStringLiteral("s1");
        again.lastConnected = Timestamp::nowUtc();
        state.saveHistory(StreamHistoryItem(again));
    } else {
        state.addLullaby(LullabyTrack(QStringLiteral("u2"), QStringLiteral("Other"), QStringLiteral("/b.mp3"), false));
    }

    const QStringList stored = storedRecords(prefsFile(), key.constData());
    // The search text includes the quotes and the member's name, so t1 cannot match a longer id
    // such as t10 or a mention in a note.
    const QString id = key == "children" ? QStringLiteral("\"id\":\"c1\"")
        : key == "history"                 ? QStringLiteral("\"streamId\":\"s1\"")
        : key == "lullabies"               ? QStringLiteral("\"id\":\"u1\"")
                                           : QStringLiteral("\"id\":\"t1\"");
    const auto holder = std::find_if(stored.cbegin(), stored.cend(), [&](const QString &text) { return text.contains(id); });
    QVERIFY2(holder != stored.cend(), qPrintable(stored.join(QLatin1Char('\n'))));
    // Compared as compact JSON without spaces, the form in which the records are written.
    QVERIFY2(holder->contains(QString::fromUtf8(member)), qPrintable(*holder));
    // Shows that the record was really written anew; without this, an unchanged old text would
    // pass as well.
    if (key == "children")
        QVERIFY2(holder->contains(QStringLiteral("Ana Maria")), qPrintable(*holder));

    // The next start reads the same again, with nothing to tell.
    AppState &restarted = loadState();
    // The reference `state` ended with this second load, so only `restarted` may be used from here
    // on.
    QVERIFY(restarted.unreadableData().isEmpty());
}

// The app-wide settings and a child's own are written at every start and at every change of a setting: a setting a
// newer version stored stays, and is never sent to a viewer.
void TestRecordsAsStored::settingsKeepWhatThisVersionDoesNotRead()
{
    // The same settings go into the app-wide value and into the child's record: soundSensitivity
    // is read, cryTranslator is not. The two copies are written separately, so each has to keep
    // the unread member by itself.
    const Json settings = {{"babyName", "Ana"}, {"soundSensitivity", 0.4}, {"cryTranslator", {{"on", true}}}};
    const Json child = {{"id", "c1"}, {"name", "Ana"}, {"settings", settings}};
    writeStore(prefsFile(), {{"children", Json::array({child.dump()})}, {"monitorSettings", settings.dump()}});
    AppState &state = loadState();
    QCOMPARE(state.monitorSettings().soundSensitivity(), 0.4);
    // copyWith changes the one field. The copy is then saved, and the unread member must come
    // through that as well.
    state.saveMonitorSettings(state.monitorSettings().copyWith({.soundSensitivity = 0.9}));
    // The unread member stays out of the settings' own JSON; it belongs to the stored text alone.
    QVERIFY(!state.monitorSettings().toJson().contains("cryTranslator"));

    loadState(); // and a second start writes them again
    // Read from the file directly, since the state gives no access to members it does not read.
    QFile file(prefsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Json values = parseJsonObject(file.readAll()).at("values");
    // The settings are stored as a text and need a parse of their own. In the child's record they
    // are an object inside the record's text, so one parse of the child reaches them.
    const Json storedSettings = parseJsonObject(values.at("monitorSettings").get<std::string>());
    const Json storedChild = parseJsonObject(values.at("children").at(0).get<std::string>());
    // The new value shows that the settings were really written. If the member were missing, the
    // default 0.0 would make this fail.
    QCOMPARE(storedSettings.value("soundSensitivity", 0.0), 0.9);
    QCOMPARE(dumpJson(storedSettings.at("cryTranslator")), QStringLiteral(R"({"on":true})"));
    QCOMPARE(dumpJson(storedChild.at("settings").at("cryTranslator")), QStringLiteral(R"({"on":true})"));
}

QTEST_GUILESS_MAIN(TestRecordsAsStored)
#include "tst_records_as_stored.moc"
