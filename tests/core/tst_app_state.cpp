/*
 * Tests how the app's state is loaded, changed and stored, from an empty or older store to a
 * keychain that refuses or is absent. Each test usually puts raw values into a preference file and
 * a secret store, builds an AppState over the two, and compares what the state reports with what
 * was stored. The state works on the same store objects as the test, so a second state built over
 * them stands for a restart. load() returns before the routing region is detected, so tests wait
 * for that result. Signals are counted with a spy on changed, written keys with the preference
 * store's write observer.
 */
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include "core/app_state.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "platform/store_error.h"
#include "store_snapshot.h"
#include "support/child_test_run.h"
#include "support/keychainless_session.h"
#include "support/loopback_http_server.h"
#include "support/temp_app_folders.h"
#include "support/unreachable_service.h"

namespace {

// The form of a version 4 UUID: the third group begins with 4, the fourth with 8, 9, a or b, in
// lower case. Generated ids differ from run to run, so only their form can be checked.
const QRegularExpression kUuidV4(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// `extra` is pasted in before the closing brace, so it must be empty or begin with a comma:
// ,"soundSensitivity":0.9 gives {"babyName":"Mia","soundSensitivity":0.9}.
QString settingsJson(const QString &extra)
{
    return QStringLiteral("{\"babyName\":\"Mia\"%1}").arg(extra);
}

} // namespace

// Runs with an en_US system locale (north_america) and VELMORA_API_BASE / VELMORA_RELAY_URL unset unless a test
// sets them.
class TestAppState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void emptyStoreLoad();
    void legacySecretsMoveToTheSecureStore();
    void credentialsLiveOnlyInTheSecureStore();
    void wrongStoredTypeCostsOnlyThatValue();
    void developmentServerAddressesBecomeTheDefaults_data();
    void developmentServerAddressesBecomeTheDefaults();
    void homeCoachVersionMigration();
    void childrenAndCurrentChildAtLoad();
    void historyAndListsAtLoad();
    void recordsLoadNewestFirstWithTiesInStoredOrder();
    void operationsWriteOnlyTheirKeysAndNotifyOnce_data();
    void operationsWriteOnlyTheirKeysAndNotifyOnce();
    void savedCameras();
    void children();
    void alertHistoryKeepsTheNewest5000();
    void lullabiesAndTrustedDevices();
    void regionDetection_data();
    void regionDetection();
    void reviewPromptAndUnits();
    void failedWriteRaisesWithoutNotifying();
    void realKeyringRoundTrip();
    void identityIsStoredWhenTheLoadFails();
    void withoutAKeychainOnlySecretsAreLeftUnstored_data();
    void withoutAKeychainOnlySecretsAreLeftUnstored();
    void localeIsStoredAsItsPlainCode_data();
    void localeIsStoredAsItsPlainCode();

private:
    std::unique_ptr<AppState> makeState(const QUrl &geo = unreachableGeoService());
    std::unique_ptr<AppState> loadedState();
    // Lies in the folder of the running test, so it may be called only between init() and
    // cleanup().
    QString prefsFile() const { return _folders->path(QStringLiteral("prefs.json")); }

    // Declared before the store whose file it holds: members are destroyed in reverse order, so
    // the folder also outlives the store when cleanup() has not reset them.
    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    // Lent to each state that makeState() builds. Tests look into it through values() and make it
    // refuse with setFailing().
    MemorySecureStore _secure;
};

// Runs before each test and each data row. The folder comes first because the store's file lies in
// it. The secure store is a plain member that lives as long as the test object, so it is replaced
// by a new one; otherwise a code saved by one test would be found by the next.
void TestAppState::init()
{
    _folders = std::make_unique<TempAppFolders>();
    _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(prefsFile()));
    _secure = MemorySecureStore();
}

void TestAppState::cleanup()
{
    // The store goes before the folder that holds its file.
    _prefs.reset();
    _folders.reset();
}

// The state uses the fixture's stores, not copies: what a test later changes in them reaches the
// state, and the state must be gone before cleanup(). With the default address the detection gets
// no answer and falls back on the system locale, which keeps the region predictable.
std::unique_ptr<AppState> TestAppState::makeState(const QUrl &geo)
{
    return std::make_unique<AppState>(*_prefs, _secure, RoutingRegionService(geo));
}

// Each call counts as one more launch on the same stores, so launchCount goes up with it. The
// region detection may still be under way when this returns.
std::unique_ptr<AppState> TestAppState::loadedState()
{
    auto state = makeState();
    state->load();
    return state;
}

// With nothing stored, the load has to make up the ids, the pairing code, a device name, one child
// and its settings, store them all and announce it with a single signal.
void TestAppState::emptyStoreLoad()
{
    QStringList written;
    // Set before the state exists, so the writes of the load are recorded from the first one on
    // and their order can be compared below.
    _prefs->setWriteObserver([&](const QString &key) { written.append(key); });
    auto state = makeState();
    QSignalSpy changed(state.get(), &AppState::changed);
    state->load();

    QVERIFY(state->loaded());
    QCOMPARE(changed.count(), 1);
    // Read from the secure store and not from the state, so the comparisons show that the code was
    // stored there and not just held in memory.
    const QString code = _secure.values().value(QStringLiteral("sourcePairingCode"));
    for (const QString &id : {state->deviceId(), state->sourceStreamId(), code})
        QVERIFY2(kUuidV4.match(id).hasMatch(), qPrintable(id));
    // Three different values, so the pairing code cannot be derived by simply reusing the device
    // id or the stream id.
    QCOMPARE(QSet<QString>({state->deviceId(), state->sourceStreamId(), code}).size(), 3);
    QCOMPARE(state->sourcePairingCode(), code);
    QCOMPARE(state->launchCount(), 1);
    QCOMPARE(state->serverHttp(), AppState::defaultServerHttp());
    QCOMPARE(state->serverWs(), AppState::defaultServerWs());
    QVERIFY(!state->deviceName().isEmpty());

    QCOMPARE(state->children().size(), 1);
    const ChildProfile &child = state->currentChild();
    QCOMPARE(child.name(), QStringLiteral("Baby"));
    // The name ends in the first 8 hex digits of the device id: 1a2b3c4d-5e6f-... gives
    // Velmora-1a2b3c4d. The id is copied first because remove() edits a string in place.
    const QString suffix = QString(state->deviceId()).remove(QLatin1Char('-')).left(8);
    QCOMPARE(state->monitorSettings().directConnectionSsid(), QStringLiteral("Velmora-") + suffix);
    // Velmora- and 16 hex digits make 24 characters, well above the 8 that a stored password needs
    // to be accepted.
    QVERIFY(QRegularExpression(QStringLiteral("^Velmora-[0-9a-f]{16}$"))
                .match(state->monitorSettings().directConnectionPassword()).hasMatch());
    // The current child's profile holds the same settings as the app-wide ones, so the two have to
    // change together.
    QCOMPARE(child.settings(), std::optional<BabyMonitorSettings>(state->monitorSettings()));
    QCOMPARE(state->lullabies().size(), 10);
    QCOMPARE(state->lullabies().first().id(), QStringLiteral("default_lullaby"));

    // The load's writes, in order; the routing keys come only with the detection.
    QCOMPARE(written, (QStringList{"serverHttp", "serverWs", "sourceStreamId", "launchCount", "deviceId",
                                   "deviceDisplayName", "children", "currentChildId", "monitorSettings"}));
    // The detection ends later, in the event loop that QTRY_VERIFY keeps running. Its result is
    // stored and announced with a signal of its own, which makes the count 2 below. The service is
    // unreachable, so the region follows from the en_US locale and the latitude is the fixed one
    // of that region.
    QTRY_VERIFY(_prefs->contains(QStringLiteral("routingRegion")));
    QCOMPARE(state->routingRegion(), QStringLiteral("north_america"));
    QCOMPARE(state->routingLatitude(), std::optional<double>(39.83));
    QVERIFY(state->routingRegionAutoDetected());
    QCOMPARE(changed.count(), 2);
}

// Starts from preferences that hold the pairing code and the camera codes in the clear. The load
// has to move them to the secure store, and where that store already has an entry, its value
// counts and the preference value is dropped.
void TestAppState::legacySecretsMoveToTheSecureStore()
{
    _prefs->setString(QStringLiteral("sourcePairingCode"), QStringLiteral("legacy-code"));
    _prefs->setStringList(QStringLiteral("history"),
                          {QStringLiteral(R"({"streamId":"s1","code":"c1"})"),
                           QStringLiteral(R"({"streamId":"","code":"c0"})"),
                           QStringLiteral(R"({"streamId":"s2","code":"old"})")});
    _secure.write(AppState::_historyCodeKey(QStringLiteral("s2")), QString()); // an empty secure code still wins
    auto state = loadedState();

    QCOMPARE(state->sourcePairingCode(), QStringLiteral("legacy-code"));
    QCOMPARE(_secure.values().value(QStringLiteral("sourcePairingCode")), QStringLiteral("legacy-code"));
    QVERIFY(!_prefs->contains(QStringLiteral("sourcePairingCode")));
    // Three entries were stored; the one with an empty stream id is dropped. The code of s2 is the
    // empty text from the secure store, not the value `old` from the preferences, so an entry
    // counts by being there and not by having content.
    QCOMPARE(state->history().size(), 2);
    QCOMPARE(state->history()[0].code(), QStringLiteral("c1"));
    QCOMPARE(state->history()[1].code(), QString());
    QCOMPARE(_secure.values().value(AppState::_historyCodeKey(QStringLiteral("s1"))), QStringLiteral("c1"));
    const QString file = readStoreFile(prefsFile()).value(QStringLiteral("history"));
    QVERIFY2(!file.contains(QLatin1String("c1")) && !file.contains(QLatin1String("legacy-code")), qPrintable(file));

    // With a code in both stores the secure one wins and the preference key still goes.
    _prefs->setString(QStringLiteral("sourcePairingCode"), QStringLiteral("stale"));
    auto again = loadedState();
    QCOMPARE(again->sourcePairingCode(), QStringLiteral("legacy-code"));
    QVERIFY(!_prefs->contains(QStringLiteral("sourcePairingCode")));
}

// Both credentials start in the clear inside the settings JSON. The token is usable and is moved,
// the password is too short and is replaced; neither the moved nor the new value may then appear
// in the preference file.
void TestAppState::credentialsLiveOnlyInTheSecureStore()
{
    _prefs->setString(QStringLiteral("monitorSettings"),
                      settingsJson(QStringLiteral(",\"customStreamingBearerToken\":\" tok-123 \","
                                                  "\"directConnectionPassword\":\"short\"")));
    auto state = loadedState();
    QCOMPARE(state->monitorSettings().customStreamingBearerToken(), QStringLiteral("tok-123"));
    // A stored password under 8 characters reads as none and is replaced by a new one.
    QVERIFY(state->monitorSettings().directConnectionPassword().startsWith(QLatin1String("Velmora-")));
    const QString token = _secure.values().value(QStringLiteral("monitorSettings.customStreamingBearerToken"));
    // Trimmed before comparing, so the secure copy may still carry the spaces around the stored
    // token; the one the state hands out has none.
    QCOMPARE(token.trimmed(), QStringLiteral("tok-123"));

    const QMap<QString, QString> file = readStoreFile(prefsFile());
    // Searches the whole file and not just monitorSettings, because the child profiles hold the
    // settings as well and could carry the same credentials.
    for (const QString &value : file) {
        QVERIFY2(!value.contains(QLatin1String("tok-123")), qPrintable(value));
        QVERIFY2(!value.contains(state->monitorSettings().directConnectionPassword()), qPrintable(value));
    }
    // A restart reads the same credentials back from the secure store.
    auto restarted = loadedState();
    QCOMPARE(restarted->monitorSettings().customStreamingBearerToken(), QStringLiteral("tok-123"));
    QCOMPARE(restarted->monitorSettings().directConnectionPassword(),
             state->monitorSettings().directConnectionPassword());
}

// A value of the wrong form costs only that value: it is kept aside, takes its default, and the rest loads and is
// written as usual.
void TestAppState::wrongStoredTypeCostsOnlyThatValue()
{
    // Valid JSON, but an array where an object is expected. The child and the flag stored beside
    // it are well formed and must come through unchanged.
    _prefs->setString(QStringLiteral("monitorSettings"), QStringLiteral("[1]"));
    _prefs->setStringList(QStringLiteral("children"), {QStringLiteral(R"({"id":"c1","name":"Zoe"})")});
    _prefs->setBool(QStringLiteral("onboardingSeen"), true);
    auto state = makeState();
    state->load();

    QVERIFY(state->loaded());
    QVERIFY(state->onboardingSeen());
    QCOMPARE(state->launchCount(), 1);
    QCOMPARE(state->currentChild().name(), QStringLiteral("Zoe"));
    QCOMPARE(state->monitorSettings().babyName(), QStringLiteral("Zoe")); // defaults under the child's name
    // The original text is set aside under the key with .unreadable added, and the key itself is
    // written anew with an object. Nothing the user had is lost, and the next start finds a value
    // it can read.
    QCOMPARE(_prefs->getString(QStringLiteral("monitorSettings.unreadable")),
             std::optional<QString>(QStringLiteral("[1]")));
    QVERIFY(parseJsonObject(*_prefs->getString(QStringLiteral("monitorSettings"))).is_object());
    // Exactly one report: values that are simply absent, such as the device id in this store, do
    // not count as unreadable.
    QCOMPARE(state->unreadableData().size(), 1);
    QVERIFY(!state->sourceStreamId().isEmpty());
    QVERIFY(!state->sourcePairingCode().isEmpty());
}

void TestAppState::developmentServerAddressesBecomeTheDefaults_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("localhost any case, spaces") << "  http://LocalHost:8080  " << true;
    QTest::newRow("127.0.0.1") << "http://127.0.0.1:9000/api" << true;
    QTest::newRow("emulator host") << "http://10.0.2.2" << true;
    QTest::newRow("0.0.0.0") << "ws://0.0.0.0/ws" << true;
    QTest::newRow("another loopback address stays") << "http://127.0.0.2:9000" << false;
    QTest::newRow("a real host, trimmed") << " https://api.example.org " << false;
}

// The same text goes under both keys, so each has to be judged by its host and given its own
// default. An address that stays is still trimmed, and the HTTP one is checked to be written back
// in its final form.
void TestAppState::developmentServerAddressesBecomeTheDefaults()
{
    QFETCH(QString, stored);
    QFETCH(bool, replaced);
    _prefs->setString(QStringLiteral("serverHttp"), stored);
    _prefs->setString(QStringLiteral("serverWs"), stored);
    auto state = loadedState();
    QCOMPARE(state->serverHttp(), replaced ? AppState::defaultServerHttp() : stored.trimmed());
    QCOMPARE(state->serverWs(), replaced ? AppState::defaultServerWs() : stored.trimmed());
    QCOMPARE(_prefs->getString(QStringLiteral("serverHttp")), std::optional<QString>(state->serverHttp()));
}

// An older store has only a yes or no for the home coach. That counts as version 1, which is below
// the version homeCoachSeen() asks for, so it is false until markHomeCoachSeen() stores the newer
// version.
void TestAppState::homeCoachVersionMigration()
{
    _prefs->setBool(QStringLiteral("homeCoachSeen"), true);
    auto state = loadedState();
    QCOMPARE(state->homeCoachVersionSeen(), 1);
    QVERIFY(!state->homeCoachSeen());
    state->markHomeCoachSeen();
    QVERIFY(loadedState()->homeCoachSeen());
}

// The stored current id belongs to neither child, so the first child is taken and its id written
// back. One child comes without settings and the other with its own, which shows both ways a
// profile gets them.
void TestAppState::childrenAndCurrentChildAtLoad()
{
    _prefs->setString(QStringLiteral("monitorSettings"), settingsJson(QStringLiteral(",\"soundSensitivity\":0.9")));
    _prefs->setStringList(QStringLiteral("children"),
                          {QStringLiteral(R"({"id":"a","name":"Ada"})"),
                           QStringLiteral(R"({"id":"b","name":"Ben","settings":{"babyName":"x","nightMode":true}})")});
    _prefs->setString(QStringLiteral("currentChildId"), QStringLiteral("unknown"));
    auto state = loadedState();
    QCOMPARE(state->currentChildId(), QStringLiteral("a"));
    QCOMPARE(_prefs->getString(QStringLiteral("currentChildId")), std::optional<QString>(QStringLiteral("a")));
    // A child without settings gets the loaded app-wide ones under its own name, stored as its own.
    QCOMPARE(state->monitorSettings().babyName(), QStringLiteral("Ada"));
    QCOMPARE(state->monitorSettings().soundSensitivity(), 0.9);
    QVERIFY(state->children()[0].settings().has_value());
    QVERIFY(readStoreFile(prefsFile()).value(QStringLiteral("children")).contains(QLatin1String("soundSensitivity")));
    // The second child keeps what its own profile says: nightMode is set there and not in the
    // app-wide settings.
    QVERIFY(state->children()[1].settings()->nightMode());
}

// Loads several lists, each with an awkward input: a lullaby that repeats a built-in id, alerts
// stored oldest first, and device names that are not JSON.
void TestAppState::historyAndListsAtLoad()
{
    _prefs->setStringList(QStringLiteral("lullabies"),
                          {QStringLiteral(R"({"id":"default_lullaby","name":"dup","source":"x","builtIn":true})"),
                           QStringLiteral(R"({"id":"mine","name":"Mine","source":"/music/mine.mp3","builtIn":false})")});
    _prefs->setStringList(QStringLiteral("monitorEventHistory"),
                          {QStringLiteral(R"({"id":"1","streamId":"s","role":"camera","type":"sound","createdAt":"2025-01-01T10:00:00.000","score":0.5,"threshold":0.4})"),
                           QStringLiteral(R"({"id":"2","streamId":"s","role":"camera","type":"motion","createdAt":"2025-01-02T10:00:00.000","score":0.5,"threshold":0.4})")});
    _prefs->setString(QStringLiteral("trustedViewerDeviceNames"), QStringLiteral("not json"));
    _prefs->setStringList(QStringLiteral("trustedViewerDeviceIds"), {QStringLiteral("v1")});
    auto state = loadedState();
    // Ten built-in tracks and the user's own; the stored default_lullaby repeats a built-in id and
    // adds nothing.
    QCOMPARE(state->lullabies().size(), 11);
    QCOMPARE(state->lullabies().last().id(), QStringLiteral("mine"));
    QCOMPARE(state->monitorEventHistory().first().id(), QStringLiteral("2")); // newest first
    // Unreadable names cost only the names. The trusted ids are stored under a key of their own,
    // so the device stays trusted.
    QVERIFY(state->trustedViewerDeviceNames().isEmpty());
    QVERIFY(state->isTrustedViewerDevice(QStringLiteral("v1")));
    // An alert is returned only when both the stream id and the role match, so asking for the
    // viewer role on the same stream gives none.
    QCOMPARE(state->monitorEventHistoryFor(QStringLiteral("s"), QStringLiteral("camera")).size(), 2);
    QCOMPARE(state->monitorEventHistoryFor(QStringLiteral("s"), QStringLiteral("viewer")).size(), 0);
}

// Alerts and tracker entries stored in no order, many of them at the same time: loaded newest first, those of
// the same time in the order they were stored.
void TestAppState::recordsLoadNewestFirstWithTiesInStoredOrder()
{
    // Large enough that a sort which does not preserve ties would very likely disturb them; a
    // handful of records might keep their order by luck.
    constexpr int kCount = 300;
    QStringList alerts, entries;
    std::vector<std::pair<int, QString>> expected; // (day, id) in stored order
    for (int i = 0; i < kCount; ++i) {
        // Spreads the records over days 1 to 23 in no order: i = 0, 1, 2 give days 1, 15, 6, and i
        // = 23 is back at day 1. Each day gets 13 records, and day 1 a fourteenth, so there are
        // ties everywhere.
        const int day = 1 + (i * 37) % 23;
        const QString date = QStringLiteral("2025-01-%1T10:00:00.000").arg(day, 2, 10, QLatin1Char('0'));
        alerts.append(QStringLiteral(R"({"id":"a%1","streamId":"s","role":"camera","type":"sound","createdAt":"%2","score":0.5,"threshold":0.4})")
                          .arg(i).arg(date));
        entries.append(QStringLiteral(R"({"id":"t%1","childId":"c","type":"sleep","createdAt":"%2"})").arg(i).arg(date));
        expected.emplace_back(day, QString::number(i));
    }
    // Newest day first. It has to be stable_sort, which leaves records of the same day in stored
    // order, just as the load must.
    std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    _prefs->setStringList(QStringLiteral("monitorEventHistory"), alerts);
    _prefs->setStringList(QStringLiteral("trackerEntries"), entries);
    auto state = loadedState();
    QStringList expectedAlerts, expectedEntries, loadedAlerts, loadedEntries;
    for (const auto &[day, id] : expected) {
        expectedAlerts << QLatin1Char('a') + id;
        expectedEntries << QLatin1Char('t') + id;
    }
    for (const MonitorEventHistoryEntry &alert : state->monitorEventHistory())
        loadedAlerts << alert.id();
    for (const BabyTrackerEntry &entry : state->trackerEntries())
        loadedEntries << entry.id();
    QCOMPARE(loadedAlerts, expectedAlerts);
    QCOMPARE(loadedEntries, expectedEntries);
}

// Each row names an operation, the keys it may touch and how often it may signal. An operation
// that has nothing to do, such as choosing an unknown child or trusting an empty device id,
// touches no key and sends no signal.
void TestAppState::operationsWriteOnlyTheirKeysAndNotifyOnce_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("notifications");
    // These operations write all three keys, since the current child's settings are kept both in
    // its profile and as the app-wide settings.
    const QStringList childKeys = {"children", "currentChildId", "monitorSettings"};
    QTest::newRow("saveHistory") << "saveHistory" << QStringList{"history"} << 1;
    QTest::newRow("removeHistoryItems none") << "removeHistoryItemsNone" << QStringList{} << 0;
    QTest::newRow("selectChild") << "selectChild" << childKeys << 1;
    QTest::newRow("selectChild unknown") << "selectChildUnknown" << QStringList{} << 0;
    QTest::newRow("addChild") << "addChild" << childKeys << 1;
    QTest::newRow("saveMonitorSettings") << "saveMonitorSettings" << childKeys << 1;
    QTest::newRow("addLullaby") << "addLullaby" << QStringList{"lullabies"} << 1;
    QTest::newRow("trustViewerDevice") << "trustViewerDevice"
                                       << QStringList{"trustedViewerDeviceIds", "trustedViewerDeviceNames"} << 1;
    QTest::newRow("trustViewerDevice empty") << "trustViewerDeviceEmpty" << QStringList{} << 0;
    QTest::newRow("addMonitorEventHistory") << "addMonitorEventHistory" << QStringList{"monitorEventHistory"} << 1;
    // An alert of type danger is not kept in the history, in contrast to the sound alert in the
    // row above.
    QTest::newRow("addMonitorEventHistory danger") << "addMonitorEventHistoryDanger" << QStringList{} << 0;
    QTest::newRow("addTrackerEntry") << "addTrackerEntry" << QStringList{"trackerEntries"} << 1;
    QTest::newRow("completeOnboarding") << "completeOnboarding" << QStringList{"onboardingSeen"} << 1;
    QTest::newRow("markHomeCoachSeen") << "markHomeCoachSeen" << QStringList{"homeCoachSeen", "homeCoachVersionSeen"} << 1;
    QTest::newRow("resetFirstTimeHelpItems")
        << "resetFirstTimeHelpItems"
        << QStringList{"onboardingSeen", "streamHelpSeen", "homeCoachSeen", "trackerHelpSeen",
                       "iosBackgroundNoticeSeen", "homeCoachVersionSeen"}
        << 1;
    // The one operation here that writes a key without sending a signal.
    QTest::newRow("markReviewPromptShown") << "markReviewPromptShown" << QStringList{"reviewPromptShown"} << 0;
    // The coordinates are listed although they end up removed: the write observer is told of
    // removals too. The same holds for languageCode in the last row.
    QTest::newRow("setRoutingRegion global")
        << "setRoutingRegion" << QStringList{"routingRegion", "routingRegionAutoDetected", "routingLatitude",
                                             "routingLongitude"} << 1;
    QTest::newRow("setDeviceDisplayName") << "setDeviceDisplayName" << QStringList{"deviceDisplayName"} << 1;
    QTest::newRow("setMeasurementUnitMode") << "setMeasurementUnitMode" << QStringList{"measurementUnitMode"} << 1;
    QTest::newRow("setBetaTestingEnabled") << "setBetaTestingEnabled" << QStringList{"betaTestingEnabled"} << 1;
    QTest::newRow("setLocale none") << "setLocaleNone" << QStringList{"languageCode"} << 1;
}

// The store is prepared so that the operations have something to act on: a second child to select,
// coordinates to remove, a language to clear. The stored region also keeps the detection from
// running, which would add writes and a signal of its own.
void TestAppState::operationsWriteOnlyTheirKeysAndNotifyOnce()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, keys);
    QFETCH(int, notifications);
    _prefs->setStringList(QStringLiteral("children"), {QStringLiteral(R"({"id":"a","name":"Ada"})"),
                                                       QStringLiteral(R"({"id":"b","name":"Ben"})")});
    _prefs->setString(QStringLiteral("routingRegion"), QStringLiteral("east_asia"));
    _prefs->setDouble(QStringLiteral("routingLatitude"), 35.68);
    _prefs->setDouble(QStringLiteral("routingLongitude"), 139.76);
    _prefs->setString(QStringLiteral("languageCode"), QStringLiteral("de"));
    auto state = loadedState();
    QStringList written;
    // Observer and spy are attached after the load, so only the writes and signals of the
    // operation itself are counted.
    _prefs->setWriteObserver([&](const QString &key) { written.append(key); });
    QSignalSpy changed(state.get(), &AppState::changed);

    // The names must be spelt as in the `operation` column. Building the table runs nothing; only
    // the entry looked up below is called.
    const QHash<QString, std::function<void()>> operations = {
        {"saveHistory", [&] { state->saveHistory(StreamHistoryItem::fromJson(parseJsonObject(QByteArray(R"({"streamId":"s9"})")))); }},
        {"removeHistoryItemsNone", [&] { state->removeHistoryItems({}); }},
        {"selectChild", [&] { state->selectChild(QStringLiteral("b")); }},
        {"selectChildUnknown", [&] { state->selectChild(QStringLiteral("zz")); }},
        {"addChild", [&] { state->addChild(QStringLiteral("  ")); }},
        {"saveMonitorSettings", [&] { state->saveMonitorSettings(state->monitorSettings()); }},
        {"addLullaby", [&] { state->addLullaby(LullabyTrack(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("/x.mp3"), false)); }},
        {"trustViewerDevice", [&] { state->trustViewerDevice(QStringLiteral("v"), QStringLiteral("Phone")); }},
        {"trustViewerDeviceEmpty", [&] { state->trustViewerDevice(QString(), QStringLiteral("Phone")); }},
        {"addMonitorEventHistory", [&] { state->addMonitorEventHistory(QStringLiteral(" s "), QStringLiteral("camera"), QStringLiteral("sound"), 0.5, 0.4, std::nullopt, std::nullopt, std::nullopt); }},
        {"addMonitorEventHistoryDanger", [&] { state->addMonitorEventHistory(QStringLiteral("s"), QStringLiteral("camera"), QStringLiteral("danger"), 0.5, 0.4, std::nullopt, std::nullopt, std::nullopt); }},
        {"addTrackerEntry", [&] { state->addTrackerEntry(BabyTrackerEntry::Fields{}); }},
        {"completeOnboarding", [&] { state->completeOnboarding(); }},
        {"markHomeCoachSeen", [&] { state->markHomeCoachSeen(); }},
        {"resetFirstTimeHelpItems", [&] { state->resetFirstTimeHelpItems(); }},
        {"markReviewPromptShown", [&] { state->markReviewPromptShown(); }},
        {"setRoutingRegion", [&] { state->setRoutingRegion(QStringLiteral("no-such-region")); }},
        {"setDeviceDisplayName", [&] { state->setDeviceDisplayName(QStringLiteral("   ")); }},
        {"setMeasurementUnitMode", [&] { state->setMeasurementUnitMode(QStringLiteral("imperial")); }},
        {"setBetaTestingEnabled", [&] { state->setBetaTestingEnabled(true); }},
        {"setLocaleNone", [&] { state->setLocale(std::nullopt); }},
    };
    // Without this check a misspelt name would give an empty std::function, and calling that
    // throws.
    QVERIFY(operations.contains(operation));
    operations.value(operation)();

    // Compared as sets, so the order of the writes and a key written more than once are left open.
    QCOMPARE(QSet<QString>(written.cbegin(), written.cend()), QSet<QString>(keys.cbegin(), keys.cend()));
    QCOMPARE(changed.count(), notifications);
    // Unusable input is replaced, not refused: a blank device name becomes Velmora device, and the
    // unknown unit mode becomes auto. The key is still written and the signal still sent.
    if (operation == QLatin1String("setDeviceDisplayName"))
        QCOMPARE(state->deviceName(), QStringLiteral("Velmora device"));
    if (operation == QLatin1String("setMeasurementUnitMode"))
        QCOMPARE(state->measurementUnitMode(), QStringLiteral("auto"));
    // An unknown region is taken as global, which has no position, so the coordinates stored
    // before must go; otherwise they would stay behind from east_asia.
    if (operation == QLatin1String("setRoutingRegion")) {
        QCOMPARE(state->routingRegion(), QStringLiteral("global"));
        QVERIFY(!_prefs->contains(QStringLiteral("routingLatitude")));
    }
    // A blank name falls back on Baby. The new child becomes the current one and is the third
    // after the two stored.
    if (operation == QLatin1String("addChild")) {
        QCOMPARE(state->currentChild().name(), QStringLiteral("Baby"));
        QCOMPARE(state->children().size(), 3);
    }
    if (operation == QLatin1String("setLocaleNone"))
        QVERIFY(!_prefs->contains(QStringLiteral("languageCode")));
}

// Takes saved cameras through saving, saving again, thumbnails, removal and a restart. The stream
// id identifies a camera, and its code is kept in the secure store under a key made from that id.
void TestAppState::savedCameras()
{
    auto state = loadedState();
    auto item = [](const char *json) { return StreamHistoryItem::fromJson(parseJsonObject(QByteArray(json))); };
    state->saveHistory(item(R"({"streamId":"s1","code":"c1","thumbnailBase64":"AAA"})"));
    state->saveHistory(item(R"({"streamId":"s2","code":"c2"})"));
    // Saves s1 again without a code or a thumbnail. The entry replaces the old one and moves to
    // the front, but what it lacks is carried over: the thumbnail AAA and the code c1 both stay.
    state->saveHistory(item(R"({"streamId":"s1","code":"","name":"Nursery"})"));
    QCOMPARE(state->history().size(), 2);
    QCOMPARE(state->history()[0].name(), QStringLiteral("Nursery"));
    QCOMPARE(state->history()[0].thumbnailBase64(), std::optional<QString>(QStringLiteral("AAA")));
    QCOMPARE(_secure.values().value(AppState::_historyCodeKey(QStringLiteral("s1"))), QStringLiteral("c1"));

    QSignalSpy changed(state.get(), &AppState::changed);
    // Neither an unknown stream id nor an empty picture changes anything, so no signal is sent.
    // The valid call that follows sends one and leaves s2 at its place in the list.
    state->saveHistoryThumbnail(QStringLiteral("unknown"), QStringLiteral("BBB"));
    state->saveHistoryThumbnail(QStringLiteral("s2"), QString());
    QCOMPARE(changed.count(), 0);
    state->saveHistoryThumbnail(QStringLiteral("s2"), QStringLiteral("BBB"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(state->history()[1].thumbnailBase64(), std::optional<QString>(QStringLiteral("BBB")));

    // The code has to leave the secure store together with the camera, or a secret would remain
    // that no saved camera refers to.
    state->removeHistoryItems({QStringLiteral("s1")});
    QCOMPARE(state->history().size(), 1);
    QVERIFY(!_secure.values().contains(AppState::_historyCodeKey(QStringLiteral("s1"))));
    // A restart reads the saved camera back with its code from the secure store.
    auto restarted = loadedState();
    QCOMPARE(restarted->history().size(), 1);
    QCOMPARE(restarted->history()[0].code(), QStringLiteral("c2"));
}

// A child that is added becomes the current one, so after two additions the third child is current
// and the settings saved next belong to it.
void TestAppState::children()
{
    auto state = loadedState();
    const QString first = state->currentChildId();
    state->addChild(QStringLiteral("Ben"));
    state->addChild(QStringLiteral("Cleo"));
    // Fields left unset here keep their present value in copyWith(), so only the night mode and
    // the token change.
    BabyMonitorSettings::Changes change;
    change.nightMode = true;
    change.customStreamingBearerToken = QStringLiteral("cleo-token");
    state->saveMonitorSettings(state->monitorSettings().copyWith(change));
    const QString cleo = state->currentChildId();
    // The key contains the child's id, so the children's tokens cannot overwrite one another.
    QVERIFY(_secure.values().value(QStringLiteral("child:%1.customStreamingBearerToken").arg(cleo))
            == QStringLiteral("cleo-token"));

    // Removing the current child of three makes the first one current with its settings.
    state->removeChild(cleo);
    QCOMPARE(state->children().size(), 2);
    QCOMPARE(state->currentChildId(), first);
    QCOMPARE(state->monitorSettings().babyName(), QStringLiteral("Baby"));
    QVERIFY(!_secure.values().contains(QStringLiteral("child:%1.customStreamingBearerToken").arg(cleo)));

    // The name is trimmed, and because this child is the current one, the app-wide settings take
    // the new name as well.
    state->updateChild(first, QStringLiteral("  Ada "));
    QCOMPARE(state->monitorSettings().babyName(), QStringLiteral("Ada"));
    // Leaves a single child. It happens before the spy is attached, so the count below covers only
    // the removal that must do nothing.
    state->removeChild(state->children()[1].id());
    QSignalSpy changed(state.get(), &AppState::changed);
    state->removeChild(first); // the only child stays
    QCOMPARE(state->children().size(), 1);
    QCOMPARE(changed.count(), 0);
}

// Fills the history to its limit and adds one alert. The stored ones share one time and so stay in
// the order e0 to e4999; the new one goes to the front and e4999 falls off the end, which leaves
// e4998 last.
void TestAppState::alertHistoryKeepsTheNewest5000()
{
    QStringList stored;
    for (int i = 0; i < AppState::kMonitorEventHistoryLimit; ++i) {
        stored.append(QStringLiteral(R"({"id":"e%1","streamId":"s","role":"camera","type":"sound","createdAt":"2025-01-01T10:00:00.000","score":0.5,"threshold":0.4})").arg(i));
    }
    _prefs->setStringList(QStringLiteral("monitorEventHistory"), stored);
    auto state = loadedState();
    // The score 1.7 and the threshold -0.2 lie outside 0 to 1 and are brought to the nearer end,
    // 1.0 and 0.0.
    state->addMonitorEventHistory(QStringLiteral("s"), QStringLiteral("camera"), QStringLiteral("motion"), 1.7, -0.2,
                                  QStringLiteral("c"), QStringLiteral("Ada"), std::nullopt);
    QCOMPARE(state->monitorEventHistory().size(), AppState::kMonitorEventHistoryLimit);
    const MonitorEventHistoryEntry &newest = state->monitorEventHistory().first();
    QCOMPARE(newest.score(), 1.0);
    QCOMPARE(newest.threshold(), 0.0);
    QCOMPARE(state->monitorEventHistory().last().id(), QStringLiteral("e4998"));
    // The stored list has to be cut as well as the one in memory, or the file would keep growing
    // with each alert.
    QCOMPARE(_prefs->getStringList(QStringLiteral("monitorEventHistory"))->size(), AppState::kMonitorEventHistoryLimit);
}

// Follows a track of the user's own from adding to selecting to removing, then a trusted device
// from its first name to the clearing of the whole list.
void TestAppState::lullabiesAndTrustedDevices()
{
    auto state = loadedState();
    state->addLullaby(LullabyTrack(QStringLiteral("mine"), QStringLiteral("Mine"), QStringLiteral("/m.mp3"), false));
    BabyMonitorSettings::Changes select;
    select.selectedLullabyId = QStringLiteral("mine");
    state->saveMonitorSettings(state->monitorSettings().copyWith(select));
    QCOMPARE(state->selectedLullabyTrack().id(), QStringLiteral("mine"));
    // Removing the selected track has to move the selection back to default_lullaby, or the
    // settings would name a track that is gone.
    state->removeLullaby(QStringLiteral("mine"));
    QCOMPARE(state->monitorSettings().selectedLullabyId(), QStringLiteral("default_lullaby"));
    QCOMPARE(state->lullabies().size(), 10);
    state->removeLullaby(QStringLiteral("default_lullaby")); // built-ins are never removed
    QCOMPARE(state->lullabies().size(), 10);
    // An id that matches no track gives the default track, so a caller gets something playable
    // even for an outdated id.
    QCOMPARE(state->selectedLullabyTrack(QStringLiteral("gone")).id(), QStringLiteral("default_lullaby"));

    state->trustViewerDevice(QStringLiteral("v2"), QStringLiteral("Tablet"));
    state->trustViewerDevice(QStringLiteral("v1"), QStringLiteral("Phone"));
    // A blank name leaves the known one in place, so v1 is still Phone, and trusting the same
    // device again adds no second entry.
    state->trustViewerDevice(QStringLiteral("v1"), QStringLiteral("  "));
    QCOMPARE(state->trustedViewerDeviceNames().value(QStringLiteral("v1")), QStringLiteral("Phone"));
    QCOMPARE(_prefs->getStringList(QStringLiteral("trustedViewerDeviceIds")),
             std::optional<QStringList>(QStringList{QStringLiteral("v1"), QStringLiteral("v2")}));
    // Clearing removes both keys instead of storing empty lists.
    state->clearTrustedViewerDevices();
    QVERIFY(!_prefs->contains(QStringLiteral("trustedViewerDeviceIds")));
    QVERIFY(!_prefs->contains(QStringLiteral("trustedViewerDeviceNames")));
}

// When the service answers, the latitude is the one in its reply, 35.6. When it refuses with 429,
// the region comes from the system locale, and the position with it.
void TestAppState::regionDetection_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("region");
    QTest::addColumn<double>("latitude");
    QTest::newRow("JP") << 200 << QByteArray(R"({"country_code":"JP","latitude":35.6,"longitude":139.7})")
                        << "east_asia" << 35.6;
    QTest::newRow("429: locale region, its table position")
        << 429 << QByteArray("{}") << "north_america" << 39.83;
}

// Runs the detection against a local HTTP server whose reply each row chooses. The request is
// still open when load() returns, so the test waits for routingRegionAutoDetected() before it
// compares the state and the stored values.
void TestAppState::regionDetection()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, region);
    QFETCH(double, latitude);
    LoopbackHttpServer geo;
    QVERIFY(geo.start());
    // Gives each request the row's body and status, whatever path it asks for, so the test does
    // not depend on the form of the request.
    geo.setHandler([&](const QHttpServerRequest &) {
        return QHttpServerResponse(QByteArrayLiteral("application/json"), body,
                                   QHttpServerResponder::StatusCode(status));
    });
    auto state = makeState(geo.httpUrl());
    state->load();
    QTRY_VERIFY(state->routingRegionAutoDetected());
    QCOMPARE(state->routingRegion(), region);
    QCOMPARE(state->routingLatitude(), std::optional<double>(latitude));
    QCOMPARE(_prefs->getString(QStringLiteral("routingRegion")), std::optional<QString>(region));
    QCOMPARE(_prefs->getDouble(QStringLiteral("routingLatitude")), std::optional<double>(latitude));
    // With a stored region no detection runs at the next start.
    const int requests = geo.requests().size();
    loadedState();
    QTest::qWait(50);
    QCOMPARE(geo.requests().size(), requests);
}

// The first load counts as launch 1, which is too early for the prompt; the second one on the same
// stores is launch 2 and allows it. Once marked as shown, the prompt is no longer offered.
void TestAppState::reviewPromptAndUnits()
{
    QVERIFY(!loadedState()->canShowReviewPrompt());
    auto second = loadedState();
    QVERIFY(second->canShowReviewPrompt());
    second->markReviewPromptShown();
    QVERIFY(!second->canShowReviewPrompt());

    QVERIFY(AppState::usesUsUnitsForCountry(QStringLiteral("us")));
    QVERIFY(AppState::usesUsUnitsForCountry(QStringLiteral("BU"))); // Burma, now MM
    QVERIFY(!AppState::usesUsUnitsForCountry(QStringLiteral("GB")));
    // A chosen mode overrides the country of the system locale, and `auto` returns to it.
    second->setMeasurementUnitMode(QStringLiteral("metric"));
    QVERIFY(!second->usesUsMeasurementUnits());
    second->setMeasurementUnitMode(QStringLiteral("auto"));
    QVERIFY(second->usesUsMeasurementUnits()); // en_US
}

// A camera's code goes to the secure store before anything else is changed. If that write throws,
// the list in memory, the preference key and the signal must all be left alone, or the app would
// show a camera whose code was never kept.
void TestAppState::failedWriteRaisesWithoutNotifying()
{
    auto state = loadedState();
    QSignalSpy changed(state.get(), &AppState::changed);
    // Switched on only after the load, because load() stores secrets itself and would already
    // throw.
    _secure.setFailing(true);
    auto item = StreamHistoryItem::fromJson(parseJsonObject(QByteArray(R"({"streamId":"s1","code":"c1"})")));
    QVERIFY_THROWS_EXCEPTION(StoreError, state->saveHistory(item));
    QVERIFY(state->history().isEmpty()); // nothing changed
    QCOMPARE(changed.count(), 0);
    QVERIFY(!_prefs->contains(QStringLiteral("history"))); // later writes skipped
}

void TestAppState::realKeyringRoundTrip()
{
    // Skipped unless the suite has provided a keyring, so a plain run does not write into the one
    // of the person running it.
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_KEYRING"))
        QSKIP("needs the suite's keyring (run through scripts/test.sh)");
    // The process id in the name keeps test runs at the same time from finding each other's
    // entries.
    KeychainSecureStore keyring(QStringLiteral("VelmoraAppStateTest-%1").arg(QCoreApplication::applicationPid()));
    _prefs->setString(QStringLiteral("sourcePairingCode"), QStringLiteral("legacy-keyring-code"));
    {
        // In a block of its own, so the first state is gone before the second one acts out the
        // restart.
        AppState state(*_prefs, keyring, RoutingRegionService(unreachableGeoService()));
        state.load();
        // Needed for the later comparison to mean something: a store that had fallen back on
        // memory would hand the code back as well, since the same object serves both states.
        QVERIFY(!keyring.keepsSecretsForThisRunOnly());
    }
    AppState restarted(*_prefs, keyring, RoutingRegionService(unreachableGeoService()));
    restarted.load();
    QCOMPARE(restarted.sourcePairingCode(), QStringLiteral("legacy-keyring-code"));
    QFile file(prefsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes of the file, so the code would be found under whatever key it had
    // been left.
    QVERIFY(!file.readAll().contains("legacy-keyring-code"));
    // Takes the test's pairing code out of the keyring again.
    keyring.remove(QStringLiteral("sourcePairingCode"));
}

// With a keychain that refuses, the camera still keeps one identity from launch to launch and never has an empty
// pairing code; a code of an older version still in the preferences is used and stays there.
void TestAppState::identityIsStoredWhenTheLoadFails()
{
    _prefs->setString(QStringLiteral("sourcePairingCode"), QStringLiteral("legacy-code"));
    _secure.setFailing(true);
    auto state = makeState();
    // The load reports the refusing keychain by throwing, yet the ids and the pairing code must be
    // in place by then. As load() did not finish, the state is marked as loaded by hand before it
    // is used.
    QVERIFY_THROWS_EXCEPTION(StoreError, state->load());
    state->markLoaded();

    QVERIFY(kUuidV4.match(state->deviceId()).hasMatch());
    QVERIFY(kUuidV4.match(state->sourceStreamId()).hasMatch());
    QCOMPARE(_prefs->getString(QStringLiteral("deviceId")), std::optional<QString>(state->deviceId()));
    QCOMPARE(_prefs->getString(QStringLiteral("sourceStreamId")), std::optional<QString>(state->sourceStreamId()));
    QCOMPARE(state->sourcePairingCode(), QStringLiteral("legacy-code"));
    QCOMPARE(_prefs->getString(QStringLiteral("sourcePairingCode")),
             std::optional<QString>(QStringLiteral("legacy-code")));
    QVERIFY(!_prefs->contains(QStringLiteral("sourcePairingCode.unreadable"))); // no second copy in the clear
    QVERIFY(!state->takeSecretsForThisRunNotice()); // a failing keychain is not a missing one

    // The next start meets the same refusal. The ids have to come from the preferences and not be
    // made anew, or the camera would change its identity with each launch.
    auto restarted = makeState();
    QVERIFY_THROWS_EXCEPTION(StoreError, restarted->load());
    QCOMPARE(restarted->deviceId(), state->deviceId());
    QCOMPARE(restarted->sourceStreamId(), state->sourceStreamId());

    // With no code anywhere a new one is made even though it cannot be stored.
    _prefs->remove(QStringLiteral("sourcePairingCode"));
    _secure.setFailing(true);
    auto fresh = makeState();
    QVERIFY_THROWS_EXCEPTION(StoreError, fresh->load());
    QVERIFY(kUuidV4.match(fresh->sourcePairingCode()).hasMatch());
}

// init() runs before each row, so the two cases start from separate stores. On a first start a
// code has to be made up, while the code of an older version has to be found and left where it is.
void TestAppState::withoutAKeychainOnlySecretsAreLeftUnstored_data()
{
    QTest::addColumn<bool>("legacyCode");
    QTest::newRow("first start") << false;
    QTest::newRow("pairing code of an older version") << true;
}

// No D-Bus session at all: the load reads every stored setting, the camera's routes and identity are stored and
// come back at the next start, the secrets live in memory only (never in the clear), and a code of an older
// version stays in the preferences, since the run's memory is all that would hold it.
void TestAppState::withoutAKeychainOnlySecretsAreLeftUnstored()
{
    // A missing session must hold for the whole process, so the test runs itself again as a child
    // process in an environment without a bus. The parent only takes over the child's result, with
    // its output as the message, and returns; the checks below run in the child.
    if (!ChildTestRun::isChild()) {
        KeychainlessSession session(KeychainlessSession::Kind::NoBusNoDisplay);
        QVERIFY2(session.error().isEmpty(), qPrintable(session.error()));
        const ChildTestRun::Result child = ChildTestRun::run(session.environment());
        QVERIFY2(child.passed, child.output.constData());
        return;
    }
    QFETCH(bool, legacyCode);
    // Two KeychainSecureStore objects are made below. An expected message that does not come fails
    // the test, so this count has to follow the number of stores.
    for (int store = 0; store < 2; ++store) // each run's store says it once
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no keychain backend")));
    _prefs->setBool(QStringLiteral("onboardingSeen"), true);
    _prefs->setString(QStringLiteral("monitorSettings"), settingsJson(QString()));
    if (legacyCode) {
        _prefs->setString(QStringLiteral("sourcePairingCode"), QStringLiteral("legacy-code"));
        _prefs->setStringList(QStringLiteral("history"), {QStringLiteral(R"({"streamId":"s1","code":"c1"})")});
    }
    // Both live outside the block, so they can be compared after the first run's state and its
    // memory are gone.
    QString code;
    QString password;
    {
        KeychainSecureStore keychain(QStringLiteral("VelmoraAppStateTest"));
        AppState state(*_prefs, keychain, RoutingRegionService(unreachableGeoService()));
        state.load();
        QVERIFY(state.keepsSecretsForThisRunOnly());
        QVERIFY(state.onboardingSeen());
        QCOMPARE(state.monitorSettings().babyName(), QStringLiteral("Mia"));
        QVERIFY(state.takeSecretsForThisRunNotice());
        // Taking the notice also clears it, so the caller has to show it the first time it gets
        // true.
        QVERIFY(!state.takeSecretsForThisRunNotice()); // once per run
        code = state.sourcePairingCode();
        // legacy-code is not a UUID, hence the second alternative, which is open only to the row
        // that stored it.
        QVERIFY(kUuidV4.match(code).hasMatch() || (legacyCode && code == QLatin1String("legacy-code")));
        if (legacyCode) {
            QCOMPARE(state.history().size(), 1);
            QCOMPARE(state.history().first().code(), QStringLiteral("c1"));
        }
        // Saved so that the next start can show that plain settings are stored even when secrets
        // are not. The password is read after the save, so it is the one that could have been
        // written to the file.
        state.saveMonitorSettings(state.monitorSettings().copyWith(
            {.cloudStreaming = false, .localNetworkStreaming = true, .localNetworkPort = 18999}));
        password = state.monitorSettings().directConnectionPassword();
    }
    const QMap<QString, QString> file = readStoreFile(prefsFile());
    // The password was not in the preferences before, so unlike an older pairing code it has no
    // reason to be there, and no stored value may contain it.
    for (const QString &value : file)
        QVERIFY2(!value.contains(password), qPrintable(value));
    if (legacyCode) {
        // readStoreFile() returns values as JSON text, so the quotes are part of the expected
        // value.
        QCOMPARE(file.value(QStringLiteral("sourcePairingCode")), QStringLiteral("\"legacy-code\""));
        QVERIFY(file.value(QStringLiteral("history")).contains(QLatin1String("c1")));
    } else {
        QVERIFY(!file.contains(QStringLiteral("sourcePairingCode")));
    }

    // The next start: a new run, whose memory holds nothing of the last one.
    const QString streamId = _prefs->getString(QStringLiteral("sourceStreamId")).value_or(QString());
    const QString deviceId = _prefs->getString(QStringLiteral("deviceId")).value_or(QString());
    KeychainSecureStore nextRun(QStringLiteral("VelmoraAppStateTest"));
    AppState restarted(*_prefs, nextRun, RoutingRegionService(unreachableGeoService()));
    restarted.load();
    // A missing key was turned into an empty text above, so the stream id is first checked to be
    // there before it is compared.
    QVERIFY(!streamId.isEmpty());
    QCOMPARE(restarted.sourceStreamId(), streamId);
    QCOMPARE(restarted.deviceId(), deviceId);
    // The count is stored as a plain preference, so it goes on from 1 to 2 even though no secret
    // was kept.
    QCOMPARE(restarted.launchCount(), 2);
    QVERIFY(!restarted.monitorSettings().cloudStreaming());
    QVERIFY(restarted.monitorSettings().localNetworkStreaming());
    QCOMPARE(restarted.monitorSettings().localNetworkPort(), 18999);
    // Covers both rows at once. With an older code in the preferences the same code must come
    // back; without one, the last run's code went with its memory, and the new one must differ
    // from it.
    QCOMPARE(restarted.sourcePairingCode() == code, legacyCode);
    QVERIFY(!restarted.sourcePairingCode().isEmpty());
}

// `no` and `tl` are stored as chosen and not changed to `nb` or `fil`, while the withdrawn codes
// iw and in are replaced by he and id.
void TestAppState::localeIsStoredAsItsPlainCode_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Norwegian stays no") << "no" << "no";
    QTest::newRow("Filipino stays tl") << "tl" << "tl";
    QTest::newRow("withdrawn iw") << "iw" << "he";
    QTest::newRow("withdrawn in") << "in" << "id";
}

// Compares the stored text and also what a new load makes of it, so a chosen language cannot turn
// into another code from one start to the next.
void TestAppState::localeIsStoredAsItsPlainCode()
{
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    auto state = loadedState();
    state->setLocale(chosen);
    QCOMPARE(_prefs->getString(QStringLiteral("languageCode")), std::optional<QString>(stored));
    QCOMPARE(loadedState()->locale(), std::optional<QString>(stored));
}

// No window is needed, but the QCoreApplication created here provides the event loop that the
// region detection and the local server depend on.
QTEST_GUILESS_MAIN(TestAppState)
#include "tst_app_state.moc"
