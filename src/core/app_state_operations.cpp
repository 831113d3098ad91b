// AppState's operations after the load: every change goes memory -> writes (in order) -> notification.
#include "core/app_state.h"

#include <algorithm>

#include "core/app_localizations.h"
#include "models/uuid.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "platform/store_error.h"
#include "services/widgets/android_home_widget_service.h"

namespace {

constexpr const char *kActiveSettingsOwner = "monitorSettings";

QString childOwner(const QString &childId)
{
    return QStringLiteral("child:") + childId;
}

QString credentialKey(const QString &owner, const char *field)
{
    return owner + QLatin1Char('.') + QLatin1String(field);
}

QString nameOrBaby(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Baby") : trimmed;
}

template<typename Item, typename Text>
QStringList jsonTexts(const QList<Item> &items, Text toJsonText)
{
    QStringList texts;
    texts.reserve(items.size());
    for (const Item &item : items)
        texts.append(toJsonText(item));
    return texts;
}

} // namespace

// ---- Persistence --------------------------------------------------------------------------------------------

void AppState::writeCredentials(const BabyMonitorSettings &settings, const QString &ownerKey)
{
    _secureStorage.write(credentialKey(ownerKey, "directConnectionPassword"), settings.directConnectionPassword());
    _secureStorage.write(credentialKey(ownerKey, "customStreamingBearerToken"), settings.customStreamingBearerToken());
}

void AppState::removeCredentials(const QString &ownerKey)
{
    _secureStorage.remove(credentialKey(ownerKey, "directConnectionPassword"));
    _secureStorage.remove(credentialKey(ownerKey, "customStreamingBearerToken"));
}

void AppState::_persistHistory()
{
    _preferences.setStringList(QStringLiteral("history"), jsonTexts(_history, [](const StreamHistoryItem &item) {
                                   StreamHistoryItem::Changes blank;
                                   blank.code = QString();
                                   return dumpJson(item.copyWith(blank).toJson());
                               }));
}

void AppState::_persistChildren()
{
    for (const ChildProfile &child : _children) {
        if (child.settings())
            writeCredentials(*child.settings(), childOwner(child.id()));
    }
    _preferences.setStringList(QStringLiteral("children"), jsonTexts(_children, [](const ChildProfile &child) {
                                   return dumpJson(child.toPreferenceJson());
                               }));
    _preferences.setString(QStringLiteral("currentChildId"), _currentChildId);
}

void AppState::_persistMonitorSettings()
{
    writeCredentials(_monitorSettings, QLatin1String(kActiveSettingsOwner));
    _preferences.setString(QStringLiteral("monitorSettings"), dumpJson(_monitorSettings.toPreferenceJson()));
}

void AppState::_persistLullabies()
{
    QList<LullabyTrack> imported;
    std::copy_if(_lullabies.cbegin(), _lullabies.cend(), std::back_inserter(imported),
                 [](const LullabyTrack &track) { return !track.builtIn(); });
    _preferences.setStringList(QStringLiteral("lullabies"), jsonTexts(imported, [](const LullabyTrack &track) {
                                   return dumpJson(track.toJson());
                               }));
}

void AppState::_persistTrackerEntries()
{
    _preferences.setStringList(QStringLiteral("trackerEntries"),
                               jsonTexts(_trackerEntries, [](const BabyTrackerEntry &entry) {
                                   return dumpJson(entry.toJson());
                               }));
}

void AppState::_persistMonitorEventHistory()
{
    _preferences.setStringList(QStringLiteral("monitorEventHistory"),
                               jsonTexts(_monitorEventHistory, [](const MonitorEventHistoryEntry &entry) {
                                   return dumpJson(entry.toJson());
                               }));
}

void AppState::_persistTrustedViewerDevices()
{
    QStringList ids(_trustedViewerDeviceIds.cbegin(), _trustedViewerDeviceIds.cend());
    ids.sort();
    _preferences.setStringList(QStringLiteral("trustedViewerDeviceIds"), ids);
    QStringList sortedNames = _trustedViewerDeviceNames.keys();
    sortedNames.sort();
    Json names = Json::object();
    for (const QString &id : sortedNames)
        names[id.toStdString()] = _trustedViewerDeviceNames.value(id).toStdString();
    _preferences.setString(QStringLiteral("trustedViewerDeviceNames"), dumpJson(names));
}

void AppState::_persistRoutingRegion()
{
    _preferences.setString(QStringLiteral("routingRegion"), _routingRegion);
    _preferences.setBool(QStringLiteral("routingRegionAutoDetected"), _routingRegionAutoDetected);
    if (_routingLatitude)
        _preferences.setDouble(QStringLiteral("routingLatitude"), *_routingLatitude);
    else
        _preferences.remove(QStringLiteral("routingLatitude"));
    if (_routingLongitude)
        _preferences.setDouble(QStringLiteral("routingLongitude"), *_routingLongitude);
    else
        _preferences.remove(QStringLiteral("routingLongitude"));
}

void AppState::_updateCurrentChildSettings(const BabyMonitorSettings &settings)
{
    for (ChildProfile &child : _children) {
        if (child.id() == _currentChildId) {
            BabyMonitorSettings::Changes named;
            named.babyName = child.name();
            child = child.copyWith(settings.copyWith(named));
            return;
        }
    }
}

void AppState::updateHomeWidget() const
{
    AndroidHomeWidgetService::update(_currentChildId);
}

// ---- Saved cameras ----------------------------------------------------------------------------------------

void AppState::saveHistory(const StreamHistoryItem &item)
{
    StreamHistoryItem saved = item;
    const auto previous = std::find_if(_history.cbegin(), _history.cend(), [&](const StreamHistoryItem &existing) {
        return existing.streamId() == item.streamId();
    });
    const bool hasThumbnail = item.thumbnailBase64() && !item.thumbnailBase64()->isEmpty();
    if (!hasThumbnail && previous != _history.cend() && previous->thumbnailBase64()) {
        StreamHistoryItem::Changes keepThumbnail;
        keepThumbnail.thumbnailBase64 = *previous->thumbnailBase64();
        saved = item.copyWith(keepThumbnail);
    }
    _history.removeIf([&](const StreamHistoryItem &existing) { return existing.streamId() == item.streamId(); });
    _history.insert(0, saved);
    if (!item.code().isEmpty())
        _secureStorage.write(_historyCodeKey(item.streamId()), item.code());
    _persistHistory();
    updateHomeWidget();
    Q_EMIT changed();
}

void AppState::saveHistoryThumbnail(const QString &streamId, const QString &thumbnailBase64)
{
    if (streamId.isEmpty() || thumbnailBase64.isEmpty())
        return;
    const auto found = std::find_if(_history.begin(), _history.end(),
                                    [&](const StreamHistoryItem &item) { return item.streamId() == streamId; });
    if (found == _history.end())
        return;
    StreamHistoryItem::Changes changes;
    changes.thumbnailBase64 = thumbnailBase64;
    changes.lastConnected = Timestamp::now();
    *found = found->copyWith(changes);
    _persistHistory();
    updateHomeWidget();
    Q_EMIT changed();
}

void AppState::removeHistoryItems(const QStringList &streamIds)
{
    if (streamIds.isEmpty())
        return;
    for (const QString &streamId : streamIds)
        _secureStorage.remove(_historyCodeKey(streamId));
    _history.removeIf([&](const StreamHistoryItem &item) { return streamIds.contains(item.streamId()); });
    _persistHistory();
    updateHomeWidget();
    Q_EMIT changed();
}

// ---- Children and monitor settings ------------------------------------------------------------------------

void AppState::selectChild(const QString &childId)
{
    const auto found = std::find_if(_children.cbegin(), _children.cend(),
                                    [&](const ChildProfile &child) { return child.id() == childId; });
    if (found == _children.cend())
        return;
    _currentChildId = childId;
    _monitorSettings = found->effectiveSettings(_monitorSettings);
    _persistChildren();
    _persistMonitorSettings();
    updateHomeWidget();
    Q_EMIT changed();
}

void AppState::addChild(const QString &name)
{
    const QString childName = nameOrBaby(name);
    BabyMonitorSettings::Changes named;
    named.babyName = childName;
    const ChildProfile child(newUuidV4(), childName, _monitorSettings.copyWith(named));
    _children.append(child);
    _currentChildId = child.id();
    _monitorSettings = child.effectiveSettings(_monitorSettings);
    _persistChildren();
    _persistMonitorSettings();
    updateHomeWidget();
    Q_EMIT changed();
}

void AppState::removeChild(const QString &childId)
{
    if (_children.size() == 1)
        return;
    const bool existed = _children.removeIf([&](const ChildProfile &child) { return child.id() == childId; }) > 0;
    if (existed)
        removeCredentials(childOwner(childId));
    const bool currentRemains = std::any_of(_children.cbegin(), _children.cend(),
                                            [this](const ChildProfile &child) { return child.id() == _currentChildId; });
    if (!currentRemains) {
        _currentChildId = _children.first().id();
        _monitorSettings = _children.first().effectiveSettings(_monitorSettings);
        _persistMonitorSettings();
    }
    _persistChildren();
    updateHomeWidget();
    Q_EMIT changed();
}

void AppState::updateChild(const QString &childId, const QString &name)
{
    const QString childName = nameOrBaby(name);
    const auto found = std::find_if(_children.begin(), _children.end(),
                                    [&](const ChildProfile &child) { return child.id() == childId; });
    if (found == _children.end())
        return;
    BabyMonitorSettings::Changes named;
    named.babyName = childName;
    *found = found->copyWith(found->effectiveSettings(_monitorSettings).copyWith(named), childName);
    if (childId == _currentChildId) {
        _monitorSettings = found->effectiveSettings(_monitorSettings);
        _persistMonitorSettings();
    }
    _persistChildren();
    updateHomeWidget();
    Q_EMIT changed();
}

void AppState::saveMonitorSettings(const BabyMonitorSettings &settings)
{
    BabyMonitorSettings::Changes named;
    named.babyName = currentChild().name();
    _monitorSettings = settings.copyWith(named);
    _updateCurrentChildSettings(_monitorSettings);
    _persistChildren();
    _persistMonitorSettings();
    updateHomeWidget();
    Q_EMIT changed();
}

// ---- Lullabies --------------------------------------------------------------------------------------------

void AppState::addLullaby(const LullabyTrack &track)
{
    _lullabies.removeIf([&](const LullabyTrack &existing) { return existing.id() == track.id(); });
    _lullabies.append(track);
    _persistLullabies();
    Q_EMIT changed();
}

void AppState::removeLullaby(const QString &lullabyId)
{
    const bool wasSelected = _monitorSettings.selectedLullabyId() == lullabyId;
    _lullabies.removeIf([&](const LullabyTrack &track) { return track.id() == lullabyId && !track.builtIn(); });
    if (wasSelected) {
        BabyMonitorSettings::Changes reset;
        reset.selectedLullabyId = LullabyTrack::defaultTrack().id();
        _monitorSettings = _monitorSettings.copyWith(reset);
        _updateCurrentChildSettings(_monitorSettings);
        _persistChildren();
        _persistMonitorSettings();
    }
    _persistLullabies();
    Q_EMIT changed();
}

// ---- Trusted viewer devices -------------------------------------------------------------------------------

void AppState::trustViewerDevice(const QString &deviceId, const QString &name)
{
    if (deviceId.isEmpty())
        return;
    _trustedViewerDeviceIds.insert(deviceId);
    if (!name.trimmed().isEmpty())
        _trustedViewerDeviceNames.insert(deviceId, name.trimmed());
    _persistTrustedViewerDevices();
    Q_EMIT changed();
}

void AppState::removeTrustedViewerDevice(const QString &deviceId)
{
    _trustedViewerDeviceIds.remove(deviceId);
    _trustedViewerDeviceNames.remove(deviceId);
    _persistTrustedViewerDevices();
    Q_EMIT changed();
}

void AppState::clearTrustedViewerDevices()
{
    _trustedViewerDeviceIds.clear();
    _trustedViewerDeviceNames.clear();
    _preferences.remove(QStringLiteral("trustedViewerDeviceIds"));
    _preferences.remove(QStringLiteral("trustedViewerDeviceNames"));
    Q_EMIT changed();
}

// ---- Tracker entries and alert events ---------------------------------------------------------------------

void AppState::addTrackerEntry(BabyTrackerEntry::Fields entry)
{
    entry.id = newUuidV4();
    entry.childId = _currentChildId;
    entry.note = entry.note.trimmed();
    _trackerEntries.insert(0, BabyTrackerEntry(std::move(entry)));
    _persistTrackerEntries();
    updateHomeWidget();
    Q_EMIT changed();
}

void AppState::removeTrackerEntry(const QString &entryId)
{
    _trackerEntries.removeIf([&](const BabyTrackerEntry &entry) { return entry.id() == entryId; });
    _persistTrackerEntries();
    updateHomeWidget();
    Q_EMIT changed();
}

void AppState::addMonitorEventHistory(const QString &streamId, const QString &role, const QString &type, double score,
                                      double threshold, const std::optional<QString> &childId,
                                      const std::optional<QString> &childName,
                                      const std::optional<QString> &streamName)
{
    const QString trimmedStreamId = streamId.trimmed();
    if (trimmedStreamId.isEmpty())
        return;
    if (type != QLatin1String("sound") && type != QLatin1String("motion"))
        return;
    MonitorEventHistoryEntry::Fields fields;
    fields.id = newUuidV4();
    fields.streamId = trimmedStreamId;
    fields.role = role;
    fields.type = type;
    fields.createdAt = Timestamp::now();
    fields.score = std::clamp(score, 0.0, 1.0);
    fields.threshold = std::clamp(threshold, 0.0, 1.0);
    fields.childId = childId;
    fields.childName = childName;
    fields.streamName = streamName;
    _monitorEventHistory.insert(0, MonitorEventHistoryEntry(fields));
    if (_monitorEventHistory.size() > kMonitorEventHistoryLimit)
        _monitorEventHistory.erase(_monitorEventHistory.begin() + kMonitorEventHistoryLimit, _monitorEventHistory.end());
    _persistMonitorEventHistory();
    Q_EMIT changed();
}

// ---- First-time help and review prompt ----------------------------------------------------------------------

void AppState::completeOnboarding()
{
    _onboardingSeen = true;
    _preferences.setBool(QStringLiteral("onboardingSeen"), true);
    Q_EMIT changed();
}

void AppState::markStreamHelpSeen()
{
    _streamHelpSeen = true;
    _preferences.setBool(QStringLiteral("streamHelpSeen"), true);
    Q_EMIT changed();
}

void AppState::markHomeCoachSeen()
{
    _homeCoachSeen = true;
    _homeCoachVersionSeen = kHomeCoachVersion;
    _preferences.setBool(QStringLiteral("homeCoachSeen"), true);
    _preferences.setInt(QStringLiteral("homeCoachVersionSeen"), kHomeCoachVersion);
    Q_EMIT changed();
}

void AppState::markTrackerHelpSeen()
{
    _trackerHelpSeen = true;
    _preferences.setBool(QStringLiteral("trackerHelpSeen"), true);
    Q_EMIT changed();
}

void AppState::resetFirstTimeHelpItems()
{
    _onboardingSeen = _streamHelpSeen = _homeCoachSeen = _trackerHelpSeen = _iosBackgroundNoticeSeen = false;
    _homeCoachVersionSeen = 0;
    for (const char *flag : {"onboardingSeen", "streamHelpSeen", "homeCoachSeen", "trackerHelpSeen",
                             "iosBackgroundNoticeSeen"})
        _preferences.setBool(QLatin1String(flag), false);
    _preferences.setInt(QStringLiteral("homeCoachVersionSeen"), 0);
    Q_EMIT changed();
}

void AppState::markReviewPromptShown()
{
    _preferences.setBool(QStringLiteral("reviewPromptShown"), true);
}

// ---- General settings -------------------------------------------------------------------------------------

void AppState::setBetaTestingEnabled(bool enabled)
{
    _betaTestingEnabled = enabled;
    _preferences.setBool(QStringLiteral("betaTestingEnabled"), enabled);
    Q_EMIT changed();
}

void AppState::setRoutingRegion(const QString &regionId)
{
    const RoutingRegion &region = RoutingRegionService::regionForId(regionId);
    _routingRegion = region.id;
    _routingLatitude = region.latitude;
    _routingLongitude = region.longitude;
    _routingRegionAutoDetected = false;
    _persistRoutingRegion();
    Q_EMIT changed();
}

void AppState::detectRoutingRegion()
{
    _routingRegionService.detectCurrentRegion(this, [this](const DetectedRoutingRegion &detected) {
        applyDetectedRegion(detected);
    });
}

void AppState::applyDetectedRegion(const DetectedRoutingRegion &detected)
{
    const RoutingRegion &region = RoutingRegionService::regionForId(detected.regionId);
    _routingRegion = detected.regionId;
    _routingLatitude = detected.latitude ? detected.latitude : region.latitude;
    _routingLongitude = detected.longitude ? detected.longitude : region.longitude;
    _routingRegionAutoDetected = true;
    try {
        _persistRoutingRegion();
    } catch (const StoreError &error) {
        // Nobody awaits a detection: its failure is reported, not thrown into the event loop.
        Q_EMIT routingRegionDetectionFailed(error.message());
        return;
    }
    Q_EMIT changed();
}

void AppState::setDeviceDisplayName(const QString &displayName)
{
    const QString trimmed = displayName.trimmed();
    _deviceName = trimmed.isEmpty() ? QStringLiteral("Velmora device") : trimmed;
    _preferences.setString(QStringLiteral("deviceDisplayName"), _deviceName);
    Q_EMIT changed();
}

void AppState::setMeasurementUnitMode(const QString &mode)
{
    _measurementUnitMode = JsonRead::oneOf(mode, {"auto", "metric", "us"}, "auto");
    _preferences.setString(QStringLiteral("measurementUnitMode"), _measurementUnitMode);
    Q_EMIT changed();
}

void AppState::setLocale(const std::optional<QString> &languageCode)
{
    // The plain code is kept (never a QLocale round trip, which would turn "no" into "nb").
    _locale = languageCode ? std::optional<QString>(AppLocalizations::canonicalLanguageCode(*languageCode))
                           : std::nullopt;
    if (_locale)
        _preferences.setString(QStringLiteral("languageCode"), *_locale);
    else
        _preferences.remove(QStringLiteral("languageCode"));
    Q_EMIT changed();
}
