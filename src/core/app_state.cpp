#include "core/app_state.h"
#include "core/credential_keys.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QLocale>
#include <QUrl>

#include "core/core_log.h"
#include "models/uuid.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "platform/server_defaults.h"
#include "platform/store_error.h"
#include "services/widgets/android_home_widget_service.h"

namespace {

// The stored records of a list, read straight from the store's values: thousands of them are parsed at every start.
using RecordItems = std::vector<const Json *>;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Newest first, entries of the same time in their stored order. The times are sorted with their places, then each
// entry moves once to its place: sorting thousands of entries themselves would move each many times over and take
// a buffer of half of them.
template<typename Entry>
void sortNewestFirst(QList<Entry> &entries)
{
    const qsizetype count = entries.size();
    std::vector<std::pair<Timestamp, qsizetype>> order;
    order.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        order.emplace_back(entries.at(i).createdAt(), i);
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // Place k takes the entry at order[k].second; each cycle of that permutation is walked once.
    Entry *data = entries.data();
    std::vector<bool> placed(std::size_t(count), false);
    for (qsizetype start = 0; start < count; ++start) {
        if (placed[std::size_t(start)])
            continue;
        Entry held = std::move(data[start]);
        qsizetype place = start;
        for (;;) {
            placed[std::size_t(place)] = true;
            const qsizetype source = order[std::size_t(place)].second;
            if (source == start) {
                data[place] = std::move(held);
                break;
            }
            data[place] = std::move(data[source]);
            place = source;
        }
    }
}

} // namespace

AppState::AppState(PreferenceStore &preferences, SecureStore &secureStorage, QObject *parent)
    : AppState(preferences, secureStorage, RoutingRegionService(), parent)
{
}

AppState::AppState(PreferenceStore &preferences, SecureStore &secureStorage,
                   RoutingRegionService routingRegionService, QObject *parent)
    : QObject(parent)
    , _preferences(preferences)
    , _secureStorage(secureStorage)
    , _routingRegionService(std::move(routingRegionService))
{
}

QString AppState::defaultServerHttp()
{
    return ServerDefaults::apiBase();
}

QString AppState::defaultServerWs()
{
    return ServerDefaults::relayUrl();
}

QString AppState::_historyCodeKey(const QString &streamId)
{
    return QStringLiteral("historyCode:") + streamId;
}

QList<LullabyTrack> AppState::builtInLullabies()
{
    struct BuiltIn { const char *id; const char *name; const char *source; };
    static const BuiltIn table[] = {
        {"default_lullaby", "Baby Sleep Music", "audio/lullaby_baby_sleep_music.mp3"},
        {"twinkle_twinkle", "Twinkle Twinkle Little Star", "audio/lullaby_twinkle_twinkle.mp3"},
        {"orvane_lullaby", "Orvane' Lullaby", "audio/lullaby_orvane.mp3"},
        {"little_princess", "Little Princess", "audio/lullaby_little_princess.mp3"},
        {"cute_lullaby", "Cute Lullaby", "audio/lullaby_cute_lullaby.mp3"},
        {"free_instrumental_lullaby", "Free Instrumental Lullaby", "audio/lullaby_free_instrumental.mp3"},
        {"au_clair_de_la_lune", "Au Clair de la Lune", "audio/lullaby_au_clair_de_la_lune.mp3"},
        {"music_box_fireplace", "Music Box Fireplace", "audio/lullaby_music_box_fireplace.mp3"},
        {"baby_music_box", "Baby Music Box", "audio/lullaby_baby_music_box.mp3"},
        {"baby_lullaby_loop", "Baby Lullaby Loop", "audio/lullaby_baby_lullaby_loop.mp3"},
    };
    QList<LullabyTrack> tracks;
    for (const BuiltIn &entry : table) {
        tracks.append(LullabyTrack(QString::fromLatin1(entry.id), QString::fromLatin1(entry.name),
                                   QString::fromLatin1(entry.source), true));
    }
    return tracks;
}

// ---- Load -------------------------------------------------------------------------------------------------

void AppState::load()
{
    _unreadableData.clear();
    _pendingAside.clear();
    _listsWithRecordsKeptAside.clear();
    _loadError.reset();
    _unreadableNoticeTaken = false;
    bool stored = false;
    try {
        // A dozen keys change at every start: the store's file, thousands of entries long, is written once.
        PreferenceStore::WriteBatch writes(_preferences);
        loadFlagsAndIdentity();
        loadSettingsAndChildren();
        loadRecords();
        rewriteListsWithRecordsKeptAside();
        writes.commit();
        stored = true;
        _pendingAside.clear();
    } catch (const StoreError &error) {
        noteLoadError(error.message());
    }
    // The file refused the load's writes: the camera's identity is stored on its own where it can be.
    if (!stored)
        ensureIdentityAfterFailure();
    for (const UnreadableData &data : std::as_const(_unreadableData)) {
        qCWarning(lcCore).noquote() << "Velmora could not read the stored" << data.key << "and kept it as"
                                    << data.keptAs;
    }
    AndroidHomeWidgetService::update(_currentChildId);
    markLoaded();
    if (_loadError)
        throw StoreError(*_loadError);
}

void AppState::waitForStoredWrites()
{
    _preferences.waitForWrites();
}

void AppState::markLoaded()
{
    if (_loaded)
        return;
    _loaded = true;
    Q_EMIT changed();
}

void AppState::noteLoadError(const QString &message)
{
    qCWarning(lcCore).noquote() << "Velmora's stores refused a step of the load:" << message;
    if (!_loadError)
        _loadError = message;
}

// One stored key read on its own: a value of another form than the key's (or JSON the key's reader refuses) is
// kept aside and the key takes `fallback`, so that the other keys still load and no later write loses the value.
template<typename Read>
auto AppState::readStored(const QString &name, Read read, decltype(read()) fallback) -> decltype(read())
{
    try {
        return read();
    } catch (const StoreError &) {
    } catch (const JsonTypeError &) {
    }
    keepValueAside(name);
    return fallback;
}

void AppState::keepValueAside(const QString &name)
{
    if (!_preferences.contains(name))
        return;
    _pendingAside.push_back({name, std::nullopt});
    _unreadableData.append({name, keepAside(_pendingAside.back()), 0});
}

// Keeps one unreadable value, or some records of a list, where no later write of the key reaches them.
// Returns the key that holds them now.
QString AppState::keepAside(const PendingAside &aside)
{
    if (aside.records)
        return _preferences.keepRecordsAside(aside.key, *aside.records);
    const QString keptAs = _preferences.keepAside(aside.key);
    if (!keptAs.isEmpty())
        _preferences.remove(aside.key); // the key reads as its default from now on; its value lives on aside
    return keptAs;
}

// Within a change's writes: what the load could not keep aside is kept aside first, and the lists that lost
// records are written without them, so that the change stores nothing over unread data.
void AppState::keepPendingAside()
{
    for (const PendingAside &aside : _pendingAside)
        keepAside(aside);
    if (_pendingAside.empty())
        return;
    rewriteListsWithRecordsKeptAside();
}

// Each record of a stored list read on its own: a record that cannot be read is kept aside, as it was stored, and
// the others load. The list is written again without it once the load has read everything.
template<typename ReadRecord>
void AppState::readStoredRecords(const QString &name, ReadRecord readRecord)
{
    const std::optional<RecordItems> items =
        readStored(name, [&] { return _preferences.getRecordItems(name); }, std::optional<RecordItems>());
    if (!items)
        return;
    std::vector<Json> unreadable;
    for (const Json *item : *items) {
        try {
            // A record is the JSON text of an object; an item of any other form is kept aside as it is.
            if (!item->is_string())
                throw JsonTypeError(QStringLiteral("a record is not a text"));
            const std::string &text = item->get_ref<const std::string &>();
            readRecord(parseJsonObject(std::string_view(text)), std::string_view(text));
        } catch (const JsonTypeError &) {
            unreadable.push_back(*item);
        }
    }
    if (unreadable.empty())
        return;
    // The items above live in the store, valid until it changes: kept aside only now.
    const int count = int(unreadable.size());
    _pendingAside.push_back({name, std::move(unreadable)});
    _unreadableData.append({name, keepAside(_pendingAside.back()), count});
    _listsWithRecordsKeptAside.insert(name);
}

// The secure store during the load: a refusal is noted and the step goes on as if the key held nothing.
std::optional<QString> AppState::readSecretAtLoad(const QString &secretKey)
{
    try {
        return _secureStorage.read(secretKey);
    } catch (const StoreError &error) {
        noteLoadError(error.message());
        return std::nullopt;
    }
}

void AppState::writeSecretAtLoad(const QString &secretKey, const QString &value)
{
    try {
        _secureStorage.write(secretKey, value);
    } catch (const StoreError &error) {
        noteLoadError(error.message());
    }
}

void AppState::loadFlagsAndIdentity()
{
    auto readBool = [this](const char *name) {
        return readStored(key(name), [&] { return _preferences.getBool(key(name)); }, std::optional<bool>())
            .value_or(false);
    };
    auto readText = [this](const char *name) {
        return readStored(key(name), [&] { return _preferences.getString(key(name)); }, std::optional<QString>());
    };
    // 1-4: help flags; a coach finished before versions were kept counts as version 1 and shows again.
    _onboardingSeen = readBool("onboardingSeen");
    _streamHelpSeen = readBool("streamHelpSeen");
    _homeCoachSeen = readBool("homeCoachSeen");
    _trackerHelpSeen = readBool("trackerHelpSeen");
    _iosBackgroundNoticeSeen = readBool("iosBackgroundNoticeSeen");
    readBool("reviewPromptShown"); // read on demand; a value of another form is kept aside now like any other
    _measurementUnitMode = JsonRead::oneOf(readText("measurementUnitMode"), {"auto", "metric", "us"}, "auto");
    const std::optional<qint64> coachVersion = readStored(
        key("homeCoachVersionSeen"), [&] { return _preferences.getInt(key("homeCoachVersionSeen")); },
        std::optional<qint64>());
    _homeCoachVersionSeen = int(coachVersion.value_or(_homeCoachSeen ? 1 : 0));
    _homeCoachSeen = _homeCoachVersionSeen >= kHomeCoachVersion;

    // 5-7: identity and server addresses.
    _deviceId = readText("deviceId").value_or(QString());
    if (_deviceId.isEmpty())
        _deviceId = newUuidV4();
    _deviceName = readText("deviceDisplayName").value_or(QString());
    if (_deviceName.isEmpty())
        _deviceName = _deviceIdentityService.defaultDisplayName();
    // An address from the environment is in force for this run only: the stored one is neither read nor written,
    // so a later run without the variable finds the server it had.
    auto serverAddress = [&](const char *name, const std::optional<QString> &fromEnvironment, const QString &fallback) {
        if (fromEnvironment)
            return *fromEnvironment;
        const QString address = _sanitizeServerUrl(readText(name).value_or(fallback), fallback);
        _preferences.setString(key(name), address);
        return address;
    };
    _serverHttp = serverAddress("serverHttp", ServerDefaults::apiBaseFromEnvironment(), defaultServerHttp());
    _serverWs = serverAddress("serverWs", ServerDefaults::relayUrlFromEnvironment(), defaultServerWs());

    // 8-9
    loadRoutingRegion();
    _betaTestingEnabled = readBool("betaTestingEnabled");

    // 10-13: the camera's lasting identity, language, launch count.
    _sourceStreamId = readText("sourceStreamId").value_or(QString());
    if (_sourceStreamId.isEmpty())
        _sourceStreamId = newUuidV4();
    _preferences.setString(key("sourceStreamId"), _sourceStreamId);
    _sourcePairingCode = _readSecretWithLegacyPreference(key("sourcePairingCode"));
    _locale = readText("languageCode");
    const std::optional<qint64> launches =
        readStored(key("launchCount"), [&] { return _preferences.getInt(key("launchCount")); }, std::optional<qint64>());
    _launchCount = int(launches.value_or(0)) + 1;
    _preferences.setInt(key("launchCount"), _launchCount);
    _preferences.setString(key("deviceId"), _deviceId);
    _preferences.setString(key("deviceDisplayName"), _deviceName);
}

void AppState::loadRoutingRegion()
{
    auto read = [this](const char *name, auto getter) {
        return readStored(key(name), [&] { return (_preferences.*getter)(key(name)); },
                          decltype((_preferences.*getter)(key(name)))());
    };
    const QString stored = read("routingRegion", &PreferenceStore::getString).value_or(QString());
    if (!stored.isEmpty()) {
        _routingRegion = RoutingRegionService::regionForId(stored).id;
        _routingLatitude = read("routingLatitude", &PreferenceStore::getDouble);
        _routingLongitude = read("routingLongitude", &PreferenceStore::getDouble);
        _routingRegionAutoDetected = read("routingRegionAutoDetected", &PreferenceStore::getBool).value_or(false);
        return;
    }
    const RoutingRegion &region = RoutingRegionService::regionForId(RoutingRegionService::regionForLocale());
    _routingRegion = region.id;
    _routingLatitude = region.latitude;
    _routingLongitude = region.longitude;
    _routingRegionAutoDetected = false;
    detectRoutingRegion();
}

// The secret under `secretKey`, else a copy an older version kept in the preferences (moved to the secure store
// now), else a new one. A secure store that refuses leaves that older copy where it is: this run uses it and a
// later one moves it.
QString AppState::_readSecretWithLegacyPreference(const QString &secretKey)
{
    const QString legacy =
        readStored(secretKey, [&] { return _preferences.getString(secretKey); }, std::optional<QString>())
            .value_or(QString());
    QString result;
    try {
        result = _secureStorage.read(secretKey).value_or(QString());
        if (result.isEmpty()) {
            result = legacy.isEmpty() ? newUuidV4() : legacy;
            _secureStorage.write(secretKey, result);
        }
    } catch (const StoreError &error) {
        noteLoadError(error.message());
        return !result.isEmpty() ? result : legacy.isEmpty() ? newUuidV4() : legacy;
    }
    // Without a keychain the secure copy ends with this run: an older copy stays until a keychain holds it.
    if (!_secureStorage.keepsSecretsForThisRunOnly())
        _preferences.remove(secretKey);
    return result;
}

QString AppState::_sanitizeServerUrl(const QString &stored, const QString &fallback)
{
    const QString trimmed = stored.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid()) {
        const QString host = url.host().toLower();
        if (host == QLatin1String("10.0.2.2") || host == QLatin1String("127.0.0.1")
            || host == QLatin1String("localhost") || host == QLatin1String("0.0.0.0"))
            return fallback;
    }
    return trimmed;
}

using namespace CredentialKeys;

// The credentials of stored settings come from the secure store; a credential found only in the stored JSON (its
// old place) is moved there now. Either value then passes the settings' own reading rules.
BabyMonitorSettings AppState::readSettingsWithCredentials(const QString &text, const QString &ownerKey)
{
    Json object = parseJsonObject(text);
    return readSettingsObjectWithCredentials(std::move(object), ownerKey);
}

BabyMonitorSettings AppState::readSettingsObjectWithCredentials(Json object, const QString &ownerKey)
{
    for (const char *field : {"directConnectionPassword", "customStreamingBearerToken"}) {
        const QString secretKey = credentialKey(ownerKey, field);
        if (const std::optional<QString> secret = readSecretAtLoad(secretKey)) {
            object[field] = secret->toStdString();
            continue;
        }
        const QString legacy = JsonRead::textForm(object, field).value_or(QString());
        if (!legacy.isEmpty())
            writeSecretAtLoad(secretKey, legacy);
    }
    return BabyMonitorSettings::fromJson(object);
}

BabyMonitorSettings AppState::_withDirectConnectionDefaults(const BabyMonitorSettings &settings) const
{
    const QString suffix = QString(_deviceId).remove(QLatin1Char('-')).leftJustified(8, QLatin1Char('0')).left(8);
    QString ssid = settings.directConnectionSsid().trimmed();
    if (ssid.isEmpty())
        ssid = QStringLiteral("Velmora-") + suffix;
    ssid = ssid.left(BabyMonitorSettings::kMaxSsidLength);
    QString password = settings.directConnectionPassword().trimmed();
    if (password.isEmpty())
        password = QStringLiteral("Velmora-") + newUuidV4().remove(QLatin1Char('-')).left(16);
    BabyMonitorSettings::Changes changes;
    changes.directConnectionSsid = ssid;
    changes.directConnectionPassword = password;
    return settings.copyWith(changes);
}

void AppState::loadSettingsAndChildren()
{
    // 14
    const QString settingsKey = key("monitorSettings");
    _monitorSettings = readStored(settingsKey, [&] {
        const std::optional<QString> stored = _preferences.getString(settingsKey);
        return stored ? readSettingsWithCredentials(*stored, QLatin1String(kActiveSettingsOwner))
                      : BabyMonitorSettings();
    }, BabyMonitorSettings());
    _monitorSettings = _withDirectConnectionDefaults(_monitorSettings);

    // 15-17
    _children.clear();
    readStoredRecords(key("children"), [this](const Json &object, std::string_view text) {
        ChildProfile child = ChildProfile::fromJson(object, StoredText(text));
        const auto settings = object.find("settings");
        if (settings != object.end() && settings->is_object())
            child = child.copyWith(readSettingsObjectWithCredentials(*settings, childOwner(child.id())));
        _children.append(child);
    });
    if (_children.isEmpty())
        _children.append(ChildProfile(newUuidV4(), _monitorSettings.babyName(), _monitorSettings));
    _currentChildId = readStored(key("currentChildId"), [&] { return _preferences.getString(key("currentChildId")); },
                                 std::optional<QString>())
                          .value_or(QString());
    const bool known = std::any_of(_children.cbegin(), _children.cend(),
                                   [this](const ChildProfile &child) { return child.id() == _currentChildId; });
    if (!known)
        _currentChildId = _children.first().id();
    for (ChildProfile &child : _children) {
        if (!child.settings())
            child = child.copyWith(child.effectiveSettings(_monitorSettings));
    }

    // 18
    _monitorSettings = _withDirectConnectionDefaults(currentChild().effectiveSettings(_monitorSettings));
    _updateCurrentChildSettings(_monitorSettings);
    try {
        _persistChildren();
        _persistMonitorSettings();
    } catch (const StoreError &error) {
        // A refusing keychain: the stored children and settings stay as they are, the run uses what was read.
        noteLoadError(error.message());
    }
}

void AppState::loadRecords()
{
    // 19: saved cameras, their codes from the secure store (a legacy code in the JSON moves there).
    _history.clear();
    bool moved = false;
    readStoredRecords(key("history"), [&](const Json &object, std::string_view text) {
        // A code an older version stored in the record moves to the secure store: the record is written anew.
        const StoredText stored(text);
        const bool codeInRecord = !JsonRead::textFormOrEmpty(object, "code").isEmpty();
        const StreamHistoryItem item =
            StreamHistoryItem::fromStored(object, codeInRecord ? stored.changed() : stored);
        if (item.streamId().isEmpty())
            return;
        QString code;
        if (const std::optional<QString> secret = readSecretAtLoad(_historyCodeKey(item.streamId()))) {
            code = *secret;
        } else {
            code = item.code();
            if (!code.isEmpty()) {
                try {
                    _secureStorage.write(_historyCodeKey(item.streamId()), code);
                    moved = true;
                } catch (const StoreError &error) {
                    noteLoadError(error.message());
                }
            }
        }
        StreamHistoryItem::Changes changes;
        changes.code = code;
        _history.append(item.copyWith(changes));
    });
    if (moved && !_secureStorage.keepsSecretsForThisRunOnly())
        _listsWithRecordsKeptAside.insert(key("history")); // written again below, without the moved codes

    // 20-22
    _trackerEntries.clear();
    readStoredRecords(key("trackerEntries"), [this](const Json &object, std::string_view text) {
        _trackerEntries.append(BabyTrackerEntry::fromJson(object, StoredText(text)));
    });
    sortNewestFirst(_trackerEntries);

    _monitorEventHistory.clear();
    readStoredRecords(key("monitorEventHistory"), [this](const Json &object, std::string_view text) {
        _monitorEventHistory.append(MonitorEventHistoryEntry::fromJson(object, StoredText(text)));
    });
    sortNewestFirst(_monitorEventHistory);

    _lullabies = builtInLullabies();
    readStoredRecords(key("lullabies"), [this](const Json &object, std::string_view text) {
        const LullabyTrack track = LullabyTrack::fromJson(object, StoredText(text));
        if (!track.builtIn())
            _lullabies.append(track);
    });

    // 23
    const QStringList ids = readStored(key("trustedViewerDeviceIds"), [&] {
        return _preferences.getStringList(key("trustedViewerDeviceIds"));
    }, std::optional<QStringList>()).value_or(QStringList());
    _trustedViewerDeviceIds = QSet<QString>(ids.cbegin(), ids.cend());
    _trustedViewerDeviceNames = _loadTrustedViewerDeviceNames();
}

// The lists that lost unreadable records (kept aside) or moved codes to the secure store are written again now,
// so that the next start reads them clean.
void AppState::rewriteListsWithRecordsKeptAside()
{
    if (_listsWithRecordsKeptAside.contains(key("history")))
        _persistHistory();
    if (_listsWithRecordsKeptAside.contains(key("trackerEntries")))
        _persistTrackerEntries();
    if (_listsWithRecordsKeptAside.contains(key("monitorEventHistory")))
        _persistMonitorEventHistory();
    if (_listsWithRecordsKeptAside.contains(key("lullabies")))
        _persistLullabies();
}

QHash<QString, QString> AppState::_loadTrustedViewerDeviceNames()
{
    // Content that is no name map reads as no names (it never ends the load), but is kept aside: the next trusted
    // device would otherwise write over it.
    QHash<QString, QString> names;
    const QString name = key("trustedViewerDeviceNames");
    const std::optional<QString> text =
        readStored(name, [&] { return _preferences.getString(name); }, std::optional<QString>());
    if (!text || text->isEmpty())
        return names;
    const std::optional<Json> json = tryParseJson(text->toUtf8());
    if (!json || !json->is_object()) {
        keepValueAside(name);
        return names;
    }
    for (const auto &item : json->items())
        names.insert(QString::fromStdString(item.key()), jsonToText(item.value()));
    return names;
}

// A camera must never publish with an empty stream id or pairing code, nor change its identity at every launch:
// when the file refused the load's writes, the identity is stored where that still works, with what the load
// could not keep aside kept aside first (an unreadable identity among it).
void AppState::ensureIdentityAfterFailure()
{
    if (!_pendingAside.empty()) {
        try {
            PreferenceStore::WriteBatch writes(_preferences, PreferenceStore::WriteBatch::OnUnwind::Discard);
            keepPendingAside();
            for (QString *value : {&_deviceId, &_sourceStreamId}) {
                if (value->isEmpty())
                    *value = newUuidV4();
            }
            _preferences.setString(key("deviceId"), _deviceId);
            _preferences.setString(key("sourceStreamId"), _sourceStreamId);
            writes.commit();
            _pendingAside.clear();
        } catch (const StoreError &error) {
            qCWarning(lcCore).noquote() << "Velmora could not store the camera's identity:" << error.message();
        }
        return; // key by key, a write could store over data the load has not kept aside
    }
    auto ensureStored = [this](QString &value, const QString &name) {
        const QString stored = _storedTextAfterFailure(name);
        if (value.isEmpty())
            value = stored.isEmpty() ? newUuidV4() : stored;
        try {
            if (value != stored)
                _preferences.setString(name, value);
        } catch (const StoreError &error) {
            qCWarning(lcCore).noquote() << "Velmora could not store the camera's" << name << error.message();
        }
    };
    ensureStored(_deviceId, key("deviceId"));
    ensureStored(_sourceStreamId, key("sourceStreamId"));
}

// A stored text for the repairs after a failed load: an unreadable value reads as none.
QString AppState::_storedTextAfterFailure(const QString &name)
{
    try {
        return _preferences.getString(name).value_or(QString());
    } catch (const StoreError &) {
        return QString();
    }
}


// ---- Queries ------------------------------------------------------------------------------------------------

const ChildProfile &AppState::currentChild() const
{
    Q_ASSERT(!_children.isEmpty());
    for (const ChildProfile &child : _children) {
        if (child.id() == _currentChildId)
            return child;
    }
    return _children.first();
}

LullabyTrack AppState::selectedLullabyTrack(const std::optional<QString> &lullabyId) const
{
    const QString id = lullabyId.value_or(_monitorSettings.selectedLullabyId());
    for (const LullabyTrack &track : _lullabies) {
        if (track.id() == id)
            return track;
    }
    return LullabyTrack::defaultTrack();
}

bool AppState::isTrustedViewerDevice(const QString &deviceId) const
{
    return _trustedViewerDeviceIds.contains(deviceId);
}

QList<BabyTrackerEntry> AppState::trackerEntriesForChild(const QString &childId) const
{
    QList<BabyTrackerEntry> result;
    std::copy_if(_trackerEntries.cbegin(), _trackerEntries.cend(), std::back_inserter(result),
                 [&](const BabyTrackerEntry &entry) { return entry.childId() == childId; });
    return result;
}

QList<MonitorEventHistoryEntry> AppState::monitorEventHistoryFor(const QString &streamId, const QString &role) const
{
    QList<MonitorEventHistoryEntry> result;
    std::copy_if(_monitorEventHistory.cbegin(), _monitorEventHistory.cend(), std::back_inserter(result),
                 [&](const MonitorEventHistoryEntry &entry) {
                     return entry.streamId() == streamId && entry.role() == role;
                 });
    return result;
}

bool AppState::usesUsUnitsForCountry(const QString &countryCode)
{
    const QString code = RoutingRegionService::canonicalCountryCode(countryCode);
    return code == QLatin1String("US") || code == QLatin1String("LR") || code == QLatin1String("MM");
}

bool AppState::usesUsMeasurementUnits() const
{
    if (_measurementUnitMode == QLatin1String("us"))
        return true;
    if (_measurementUnitMode == QLatin1String("metric"))
        return false;
    const QLocale locale = QLocale::system();
    if (locale.territory() == QLocale::AnyTerritory)
        return false;
    return usesUsUnitsForCountry(QLocale::territoryToCode(locale.territory()));
}

bool AppState::canShowReviewPrompt() const
{
    return _launchCount >= 2 && !_preferences.getBool(QStringLiteral("reviewPromptShown")).value_or(false);
}

bool AppState::keepsSecretsForThisRunOnly() const
{
    return _secureStorage.keepsSecretsForThisRunOnly();
}

QString AppState::setAsidePreferenceFile() const
{
    return _preferences.setAsideFile();
}

bool AppState::takeUnreadableDataNotice()
{
    if (_unreadableNoticeTaken
        || (_unreadableData.isEmpty() && setAsidePreferenceFile().isEmpty() && _notWritableFolder.isEmpty()))
        return false;
    _unreadableNoticeTaken = true;
    return true;
}

QString AppState::preferenceFilePath() const
{
    return _preferences.filePath();
}

bool AppState::takeSecretsForThisRunNotice()
{
    if (_secretsNoticeTaken || !keepsSecretsForThisRunOnly())
        return false;
    _secretsNoticeTaken = true;
    return true;
}
