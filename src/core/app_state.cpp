#include "core/app_state.h"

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

constexpr const char *kUnreadableSuffix = ".unreadable";

// The stored records of a list, read straight from the store's text: thousands of them are parsed at every start.
using Utf8List = std::vector<std::string_view>;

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
    try {
        // A dozen keys change at every start: the store's file, thousands of entries long, is written once.
        PreferenceStore::WriteBatch writes(_preferences);
        loadFlagsAndIdentity();
        loadSettingsAndChildren();
        loadRecords();
        _loadingKey.clear(); // a failed write is no unreadable value
        writes.commit();
    } catch (...) {
        // Keep what could not be read where no later write can reach it, then make sure the camera has its
        // identity and the state a child, so that the app runs with what was read and defaults for the rest.
        if (!_loadingKey.isEmpty()) {
            try {
                if (_preferences.keepCopy(_loadingKey, _loadingKey + QLatin1String(kUnreadableSuffix)))
                    qCWarning(lcCore).noquote() << "Velmora kept an unreadable value as" << _loadingKey + QLatin1String(kUnreadableSuffix);
            } catch (const StoreError &error) {
                qCWarning(lcCore).noquote() << "Velmora could not keep an unreadable value:" << error.message();
            }
        }
        ensureIdentityAfterFailure();
        ensureOneChildAfterFailure();
        throw;
    }
    _loadingKey.clear();
    AndroidHomeWidgetService::update(_currentChildId);
    markLoaded();
}

void AppState::markLoaded()
{
    if (_loaded)
        return;
    _loaded = true;
    Q_EMIT changed();
}

void AppState::loadFlagsAndIdentity()
{
    auto readBool = [this](const char *name) {
        _loadingKey = key(name);
        return _preferences.getBool(_loadingKey).value_or(false);
    };
    // 1-4: help flags; a coach finished before versions were kept counts as version 1 and shows again.
    _onboardingSeen = readBool("onboardingSeen");
    _streamHelpSeen = readBool("streamHelpSeen");
    _homeCoachSeen = readBool("homeCoachSeen");
    _trackerHelpSeen = readBool("trackerHelpSeen");
    _iosBackgroundNoticeSeen = readBool("iosBackgroundNoticeSeen");
    _loadingKey = key("measurementUnitMode");
    _measurementUnitMode = JsonRead::oneOf(_preferences.getString(_loadingKey), {"auto", "metric", "us"}, "auto");
    _loadingKey = key("homeCoachVersionSeen");
    _homeCoachVersionSeen = int(_preferences.getInt(_loadingKey).value_or(_homeCoachSeen ? 1 : 0));
    _homeCoachSeen = _homeCoachVersionSeen >= kHomeCoachVersion;

    // 5-7: identity and server addresses.
    _loadingKey = key("deviceId");
    _deviceId = _preferences.getString(_loadingKey).value_or(QString());
    if (_deviceId.isEmpty())
        _deviceId = newUuidV4();
    _loadingKey = key("deviceDisplayName");
    _deviceName = _preferences.getString(_loadingKey).value_or(QString());
    if (_deviceName.isEmpty())
        _deviceName = _deviceIdentityService.defaultDisplayName();
    _loadingKey = key("serverHttp");
    _serverHttp = _sanitizeServerUrl(_preferences.getString(_loadingKey).value_or(defaultServerHttp()),
                                     defaultServerHttp());
    _loadingKey = key("serverWs");
    _serverWs = _sanitizeServerUrl(_preferences.getString(_loadingKey).value_or(defaultServerWs()), defaultServerWs());
    _preferences.setString(key("serverHttp"), _serverHttp);
    _preferences.setString(key("serverWs"), _serverWs);

    // 8-9
    loadRoutingRegion();
    _loadingKey = key("betaTestingEnabled");
    _betaTestingEnabled = _preferences.getBool(_loadingKey).value_or(false);

    // 10-13: the camera's lasting identity, language, launch count.
    _loadingKey = key("sourceStreamId");
    _sourceStreamId = _preferences.getString(_loadingKey).value_or(QString());
    if (_sourceStreamId.isEmpty())
        _sourceStreamId = newUuidV4();
    _preferences.setString(key("sourceStreamId"), _sourceStreamId);
    _sourcePairingCode = _readSecretWithLegacyPreference(key("sourcePairingCode"));
    _loadingKey = key("languageCode");
    _locale = _preferences.getString(_loadingKey);
    _loadingKey = key("launchCount");
    _launchCount = int(_preferences.getInt(_loadingKey).value_or(0)) + 1;
    _preferences.setInt(key("launchCount"), _launchCount);
    _preferences.setString(key("deviceId"), _deviceId);
    _preferences.setString(key("deviceDisplayName"), _deviceName);
}

void AppState::loadRoutingRegion()
{
    _loadingKey = key("routingRegion");
    const QString stored = _preferences.getString(_loadingKey).value_or(QString());
    if (!stored.isEmpty()) {
        _routingRegion = RoutingRegionService::regionForId(stored).id;
        _loadingKey = key("routingLatitude");
        _routingLatitude = _preferences.getDouble(_loadingKey);
        _loadingKey = key("routingLongitude");
        _routingLongitude = _preferences.getDouble(_loadingKey);
        _loadingKey = key("routingRegionAutoDetected");
        _routingRegionAutoDetected = _preferences.getBool(_loadingKey).value_or(false);
        return;
    }
    const RoutingRegion &region = RoutingRegionService::regionForId(RoutingRegionService::regionForLocale());
    _routingRegion = region.id;
    _routingLatitude = region.latitude;
    _routingLongitude = region.longitude;
    _routingRegionAutoDetected = false;
    detectRoutingRegion();
}

QString AppState::_readSecretWithLegacyPreference(const QString &secretKey)
{
    // Only an unreadable preference is kept aside: a refusing secure store must not copy an old secret anywhere.
    _loadingKey.clear();
    QString result = _secureStorage.read(secretKey).value_or(QString());
    if (result.isEmpty()) {
        _loadingKey = secretKey;
        result = _preferences.getString(secretKey).value_or(QString());
        _loadingKey.clear();
        if (result.isEmpty())
            result = newUuidV4();
        _secureStorage.write(secretKey, result);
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

namespace {
QString credentialKey(const QString &owner, const char *field)
{
    return owner + QLatin1Char('.') + QLatin1String(field);
}
constexpr const char *kActiveSettingsOwner = "monitorSettings";
QString childOwner(const QString &childId)
{
    return QStringLiteral("child:") + childId;
}
} // namespace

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
        if (const std::optional<QString> secret = _secureStorage.read(secretKey)) {
            object[field] = secret->toStdString();
            continue;
        }
        const QString legacy = JsonRead::textForm(object, field).value_or(QString());
        if (!legacy.isEmpty())
            _secureStorage.write(secretKey, legacy);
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
    _loadingKey = key("monitorSettings");
    if (const std::optional<QString> stored = _preferences.getString(_loadingKey))
        _monitorSettings = readSettingsWithCredentials(*stored, QLatin1String(kActiveSettingsOwner));
    _monitorSettings = _withDirectConnectionDefaults(_monitorSettings);

    // 15-17
    _loadingKey = key("children");
    _children.clear();
    for (std::string_view text : _preferences.getUtf8List(_loadingKey).value_or(Utf8List())) {
        Json object = parseJsonObject(text);
        ChildProfile child = ChildProfile::fromJson(object);
        const auto settings = object.find("settings");
        if (settings != object.end() && settings->is_object())
            child = child.copyWith(readSettingsObjectWithCredentials(*settings, childOwner(child.id())));
        _children.append(child);
    }
    if (_children.isEmpty())
        _children.append(ChildProfile(newUuidV4(), _monitorSettings.babyName(), _monitorSettings));
    _loadingKey = key("currentChildId");
    _currentChildId = _preferences.getString(_loadingKey).value_or(QString());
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
    _loadingKey.clear();
    _persistChildren();
    _persistMonitorSettings();
}

void AppState::loadRecords()
{
    // 19: saved cameras, their codes from the secure store (a legacy code in the JSON moves there).
    _loadingKey = key("history");
    _history.clear();
    bool moved = false;
    for (std::string_view text : _preferences.getUtf8List(_loadingKey).value_or(Utf8List())) {
        const StreamHistoryItem item = StreamHistoryItem::fromJson(parseJsonObject(text));
        if (item.streamId().isEmpty())
            continue;
        QString code;
        if (const std::optional<QString> secret = _secureStorage.read(_historyCodeKey(item.streamId()))) {
            code = *secret;
        } else {
            code = item.code();
            if (!code.isEmpty()) {
                _secureStorage.write(_historyCodeKey(item.streamId()), code);
                moved = true;
            }
        }
        StreamHistoryItem::Changes changes;
        changes.code = code;
        _history.append(item.copyWith(changes));
    }
    if (moved && !_secureStorage.keepsSecretsForThisRunOnly()) {
        _loadingKey.clear();
        _persistHistory();
    }

    // 20-22
    _loadingKey = key("trackerEntries");
    _trackerEntries.clear();
    const Utf8List trackerTexts = _preferences.getUtf8List(_loadingKey).value_or(Utf8List());
    _trackerEntries.reserve(qsizetype(trackerTexts.size()));
    for (std::string_view text : trackerTexts)
        _trackerEntries.append(BabyTrackerEntry::fromJson(parseJsonObject(text)));
    sortNewestFirst(_trackerEntries);

    _loadingKey = key("monitorEventHistory");
    _monitorEventHistory.clear();
    const Utf8List alertTexts = _preferences.getUtf8List(_loadingKey).value_or(Utf8List());
    _monitorEventHistory.reserve(qsizetype(alertTexts.size()));
    for (std::string_view text : alertTexts)
        _monitorEventHistory.append(MonitorEventHistoryEntry::fromJson(parseJsonObject(text)));
    sortNewestFirst(_monitorEventHistory);

    _loadingKey = key("lullabies");
    _lullabies = builtInLullabies();
    for (std::string_view text : _preferences.getUtf8List(_loadingKey).value_or(Utf8List())) {
        const LullabyTrack track = LullabyTrack::fromJson(parseJsonObject(text));
        if (!track.builtIn())
            _lullabies.append(track);
    }

    // 23
    _loadingKey = key("trustedViewerDeviceIds");
    const QStringList ids = _preferences.getStringList(_loadingKey).value_or(QStringList());
    _trustedViewerDeviceIds = QSet<QString>(ids.cbegin(), ids.cend());
    _loadingKey = key("trustedViewerDeviceNames");
    _trustedViewerDeviceNames = _loadTrustedViewerDeviceNames();
}

QHash<QString, QString> AppState::_loadTrustedViewerDeviceNames() const
{
    QHash<QString, QString> names;
    std::optional<QString> text;
    try {
        text = _preferences.getString(QStringLiteral("trustedViewerDeviceNames"));
    } catch (const StoreError &) {
        return names; // the content of this key never ends the load
    }
    if (!text || text->isEmpty())
        return names;
    const std::optional<Json> json = tryParseJson(text->toUtf8());
    if (!json || !json->is_object())
        return names;
    for (const auto &item : json->items())
        names.insert(QString::fromStdString(item.key()), jsonToText(item.value()));
    return names;
}

// A camera must never publish with an empty stream id or pairing code, nor change its identity at every launch:
// when the load stopped before it made or stored them, they are made and stored now. Each piece stands alone, so a
// store that refuses still leaves the camera an identity for this run.
void AppState::ensureIdentityAfterFailure()
{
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
    if (_sourcePairingCode.isEmpty())
        ensurePairingCodeAfterFailure();
}

void AppState::ensurePairingCodeAfterFailure()
{
    const QString name = key("sourcePairingCode");
    try {
        _sourcePairingCode = _secureStorage.read(name).value_or(QString());
    } catch (const StoreError &error) {
        qCWarning(lcCore).noquote() << "Velmora could not read the pairing code:" << error.message();
    }
    // A code of an older version waits in the preferences until the secure store has taken it.
    if (_sourcePairingCode.isEmpty())
        _sourcePairingCode = _storedTextAfterFailure(name);
    if (!_sourcePairingCode.isEmpty())
        return;
    _sourcePairingCode = newUuidV4();
    try {
        _secureStorage.write(name, _sourcePairingCode);
    } catch (const StoreError &error) {
        qCWarning(lcCore).noquote() << "Velmora could not store the pairing code:" << error.message();
    }
}

// A stored text for the repairs after a failed load: an unreadable value is kept aside and reads as none.
QString AppState::_storedTextAfterFailure(const QString &name)
{
    try {
        return _preferences.getString(name).value_or(QString());
    } catch (const StoreError &) {
        try {
            _preferences.keepCopy(name, name + QLatin1String(kUnreadableSuffix));
        } catch (const StoreError &error) {
            qCWarning(lcCore).noquote() << "Velmora could not keep an unreadable value:" << error.message();
        }
        return QString();
    }
}

// A load that stopped before the children were read leaves none; the app needs one. It lives in memory only until
// the next change of children or settings, so the unreadable stored value stays as it is until then.
void AppState::ensureOneChildAfterFailure()
{
    if (!_children.isEmpty())
        return;
    _children.append(ChildProfile(newUuidV4(), _monitorSettings.babyName(), _monitorSettings));
    _currentChildId = _children.first().id();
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

bool AppState::takeSecretsForThisRunNotice()
{
    if (_secretsNoticeTaken || !keepsSecretsForThisRunOnly())
        return false;
    _secretsNoticeTaken = true;
    return true;
}
