// AppState's operations after the load: every change goes memory -> writes (in order) -> notification.
#include "core/app_state.h"

#include <algorithm>
#include <utility>

#include <QThreadPool>
#include <QTimer>

#include "core/core_log.h"
#include "core/credential_keys.h"

#include "core/app_localizations.h"
#include "models/uuid.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "platform/store_error.h"
#include "services/widgets/android_home_widget_service.h"

using namespace CredentialKeys;

namespace {

QString nameOrBaby(const QString &name)
{
    // The name is trimmed before the emptiness test, so "  Mia " gives "Mia", while "   " trims to
    // nothing and gives "Baby". Adding and renaming a child both go through here, so neither
    // stores a blank name.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Baby") : trimmed;
}

// The text a record is stored as: an unchanged one as it was read, a changed or new one written anew with the
// members of its stored text that this version does not read.
template<typename Item, typename ToJson>
std::string storedRecordText(const Item &item, ToJson toJson)
{
    // A non-null pointer means the record still equals what was read, and its text goes back byte
    // for byte, with no parsing or serialising. In a long list where one record changed, the
    // others only have their text copied.
    if (const std::string *text = item.stored().unchanged())
        return *text;
    // The item's own members are joined with those of the stored text that are not listed in
    // storedFields(), so a field this version reads must be listed there. With the replace
    // handler, invalid UTF-8 in a string is written as the replacement character; the default
    // handler would throw, and one bad string would then fail the whole operation.
    return item.stored().withUnknownMembers(toJson(item), Item::storedFields()).dump(-1, ' ', false,
                                                                                      Json::error_handler_t::replace);
}

// The stored texts of a list's records, as UTF-8: a list of thousands is written at every change of it, and no
// QString of them is needed.
template<typename Item, typename ToJson>
std::vector<std::string> jsonTexts(const QList<Item> &items, ToJson toJson)
{
    // The order of the texts is the order of the list. Saved cameras, tracker entries and events
    // put their newest record at index 0, so position carries meaning here.
    std::vector<std::string> texts;
    texts.reserve(std::size_t(items.size()));
    for (const Item &item : items)
        texts.push_back(storedRecordText(item, toJson));
    return texts;
}

} // namespace

// ---- Persistence --------------------------------------------------------------------------------------------

void AppState::writeCredentials(const BabyMonitorSettings &settings, const QString &ownerKey)
{
    // Both secrets are filed under the owner key, which is either one child or the active
    // settings. The writes go to the secure store and not through the preference batch; a refusal
    // throws and so fails the operation that is running.
    _secureStorage.write(credentialKey(ownerKey, "directConnectionPassword"), settings.directConnectionPassword());
    _secureStorage.write(credentialKey(ownerKey, "customStreamingBearerToken"), settings.customStreamingBearerToken());
}

// Removed only once the operation is stored: a write that fails keeps the record, and so its secrets. A keychain
// that refuses even to read them fails the operation before anything changes.
void AppState::removeCredentialsAfterCommit(const QString &ownerKey)
{
    for (const char *field : {"directConnectionPassword", "customStreamingBearerToken"}) {
        const QString secretKey = credentialKey(ownerKey, field);
        // The value read is not used: the call is there so that a refusing keychain throws while
        // the operation can still be undone. The key is only queued here, and the removal itself
        // happens in removeSecretsOfCommittedChange().
        _secureStorage.read(secretKey);
        _secretsToRemoveAfterCommit.append(secretKey);
    }
}

void AppState::removeSecretsOfCommittedChange()
{
    // The queue is emptied before the first removal. A keychain call can run an event loop, and a
    // change started from there queues keys of its own, which must not be mixed into the list
    // being walked.
    for (const QString &secretKey : std::exchange(_secretsToRemoveAfterCommit, {})) {
        // Each key has its own try, so one refusal does not stop the removal of the rest. Nothing
        // is thrown to the caller, because the change is already stored and can no longer be put
        // back.
        try {
            _secureStorage.remove(secretKey);
        } catch (const StoreError &error) {
            // What it belonged to is gone from the store: a secret left behind is found by nothing.
            qCWarning(lcCore).noquote() << "Velmora could not remove a secret it no longer uses:" << error.message();
        }
    }
}

void AppState::_persistHistory()
{
    // The code lives in the secure store: an unchanged record's text holds none (a loaded one that did is changed).
    _preferences.setTextList(QStringLiteral("history"), jsonTexts(_history, [](const StreamHistoryItem &item) {
                                   Json json = item.toJson();
                                   // Only the stored text gets the blank code; the item in memory
                                   // keeps its own. saveHistory() writes the real code to the
                                   // secure store under _historyCodeKey().
                                   json["code"] = "";
                                   return json;
                               }));
}

void AppState::_persistChildren()
{
    // A child without settings of its own has no credentials to write, so the optional is tested
    // before it is dereferenced. Each child's secrets are kept under its own owner key, which is
    // what lets removeChild() drop them separately.
    for (const ChildProfile &child : _children) {
        if (child.settings())
            writeCredentials(*child.settings(), childOwner(child.id()));
    }
    _preferences.setTextList(QStringLiteral("children"), jsonTexts(_children, [](const ChildProfile &child) {
                                   return child.toPreferenceJson();
                               }));
    // The current id is written together with the list, so the file does not name a child the
    // stored list lacks. Callers must therefore settle _currentChildId before they call this.
    _preferences.setString(QStringLiteral("currentChildId"), _currentChildId);
}

void AppState::_persistMonitorSettings()
{
    // The active settings have an owner key of their own, apart from the current child's. An
    // operation that changes both copies calls _persistChildren() as well, or the two would differ
    // at the next load.
    writeCredentials(_monitorSettings, QLatin1String(kActiveSettingsOwner));
    _preferences.setString(QStringLiteral("monitorSettings"), dumpJson(_monitorSettings.toPreferenceJson()));
}

void AppState::_persistLullabies()
{
    QList<LullabyTrack> imported;
    // Built-in tracks are left out of the stored list and only imported ones are written. With
    // three built-in tracks and one imported, the key holds a single record.
    std::copy_if(_lullabies.cbegin(), _lullabies.cend(), std::back_inserter(imported),
                 [](const LullabyTrack &track) { return !track.builtIn(); });
    _preferences.setTextList(QStringLiteral("lullabies"), jsonTexts(imported, [](const LullabyTrack &track) {
                                   return track.toJson();
                               }));
}

void AppState::_persistTrackerEntries()
{
    _preferences.setTextList(QStringLiteral("trackerEntries"),
                               jsonTexts(_trackerEntries, [](const BabyTrackerEntry &entry) {
                                   return entry.toJson();
                               }));
}

void AppState::_persistMonitorEventHistory()
{
    _preferences.setTextList(QStringLiteral("monitorEventHistory"),
                               jsonTexts(_monitorEventHistory, [](const MonitorEventHistoryEntry &entry) {
                                   return entry.toJson();
                               }));
}

void AppState::_persistTrustedViewerDevices()
{
    // A QSet has no fixed order, and neither has the QHash below. Sorting the ids gives the same
    // devices the same stored value at every write.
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
    // The test is whether a coordinate is present, not whether it is non-zero: a latitude of 0.0
    // is stored. When there is none the key is removed, since a value left from an earlier region
    // would be read back beside the new region's id.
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
    // This changes memory only, so the caller must also call _persistChildren(). When no child has
    // the current id, nothing happens.
    for (ChildProfile &child : _children) {
        if (child.id() == _currentChildId) {
            BabyMonitorSettings::Changes named;
            // The child's own name is put over the one in the given settings, so a settings copy
            // cannot rename the child.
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

// ---- One operation at a time ------------------------------------------------------------------------------

struct AppState::Snapshot
{
    // Holds the fields that the operations below may change. Fields such as the device id, the
    // server addresses and the launch count are absent because no operation here touches them. A
    // field that a new operation changes must be added here, in snapshot() and in restore(), or a
    // failed write would leave its new value in memory.
    QList<StreamHistoryItem> history;
    QList<ChildProfile> children;
    QList<BabyTrackerEntry> trackerEntries;
    QList<MonitorEventHistoryEntry> monitorEventHistory;
    QList<LullabyTrack> lullabies;
    bool onboardingSeen, streamHelpSeen, homeCoachSeen, trackerHelpSeen, iosBackgroundNoticeSeen;
    int homeCoachVersionSeen;
    QString measurementUnitMode;
    QString routingRegion;
    std::optional<double> routingLatitude, routingLongitude;
    bool routingRegionAutoDetected, betaTestingEnabled;
    std::optional<QString> locale;
    BabyMonitorSettings monitorSettings;
    QString currentChildId, deviceName;
    QSet<QString> trustedViewerDeviceIds;
    QHash<QString, QString> trustedViewerDeviceNames;
};

// The lists are shared, not copied: only the one an operation changes is copied, when it changes it.
AppState::Snapshot AppState::snapshot() const
{
    // The values are matched to the members by position. Several neighbours are of the same type,
    // such as the five help flags, so two of them swapped would still compile and restore() would
    // then mix them up.
    return Snapshot{_history, _children, _trackerEntries, _monitorEventHistory, _lullabies, _onboardingSeen,
                    _streamHelpSeen, _homeCoachSeen, _trackerHelpSeen, _iosBackgroundNoticeSeen,
                    _homeCoachVersionSeen, _measurementUnitMode, _routingRegion, _routingLatitude, _routingLongitude,
                    _routingRegionAutoDetected, _betaTestingEnabled, _locale, _monitorSettings, _currentChildId,
                    _deviceName, _trustedViewerDeviceIds, _trustedViewerDeviceNames};
}

void AppState::restore(Snapshot saved)
{
    // The snapshot is taken by value and moved from, so putting the state back only hands over the
    // lists. It neither writes nor notifies: the discarded batch left the file as it was, and the
    // views were not yet told of the change.
    _history = std::move(saved.history);
    _children = std::move(saved.children);
    _trackerEntries = std::move(saved.trackerEntries);
    _monitorEventHistory = std::move(saved.monitorEventHistory);
    _lullabies = std::move(saved.lullabies);
    _onboardingSeen = saved.onboardingSeen;
    _streamHelpSeen = saved.streamHelpSeen;
    _homeCoachSeen = saved.homeCoachSeen;
    _trackerHelpSeen = saved.trackerHelpSeen;
    _iosBackgroundNoticeSeen = saved.iosBackgroundNoticeSeen;
    _homeCoachVersionSeen = saved.homeCoachVersionSeen;
    _measurementUnitMode = std::move(saved.measurementUnitMode);
    _routingRegion = std::move(saved.routingRegion);
    _routingLatitude = saved.routingLatitude;
    _routingLongitude = saved.routingLongitude;
    _routingRegionAutoDetected = saved.routingRegionAutoDetected;
    _betaTestingEnabled = saved.betaTestingEnabled;
    _locale = std::move(saved.locale);
    _monitorSettings = std::move(saved.monitorSettings);
    _currentChildId = std::move(saved.currentChildId);
    _deviceName = std::move(saved.deviceName);
    _trustedViewerDeviceIds = std::move(saved.trustedViewerDeviceIds);
    _trustedViewerDeviceNames = std::move(saved.trustedViewerDeviceNames);
}

template<typename Change>
void AppState::transact(Change change, TrackerEntries trackerEntries)
{
    // A keychain call waits in an event loop of its own: what that loop runs (a timer, a reply, a click) may ask
    // for another change while one is half stored. It waits for none, so it is refused rather than mixed in.
    if (_preferences.batchOpen())
        throw StoreError(QStringLiteral("another change is being stored"));
    // The refusal above comes before the try block on purpose. The catch clears
    // _secretsToRemoveAfterCommit and restores fields, and at that moment both belong to the
    // operation already running.
    Snapshot before = snapshot();
    // A change that only puts a new entry at the top does not have the list held for a failed write: holding it
    // would copy thousands of entries as the new one goes in. A failure takes the entry out again.
    const bool entryAtTop = trackerEntries == TrackerEntries::GainOneAtTop;
    // The count is taken before the change runs, so that a failure can tell whether the new entry
    // had already gone in.
    const qsizetype entriesBefore = _trackerEntries.size();
    if (entryAtTop)
        before.trackerEntries = {};
    bool notify = false;
    try {
        // The batch lives inside the try block. When anything below throws, it is destroyed, and
        // its writes are discarded, before the catch starts to put the memory back.
        PreferenceStore::WriteBatch writes(_preferences, PreferenceStore::WriteBatch::OnUnwind::Discard);
        // Runs before the change, because the change may write the very key whose unread data is
        // still in place. After it, that data would already be overwritten in the batch.
        keepPendingAside();
        notify = change();
        // The commit also runs when the change returned false. An operation that found nothing to
        // do still stores the data kept aside just above.
        writes.commit();
    } catch (...) {
        // The records these secrets belong to are about to be restored, so the secrets must stay.
        // Keys left in the queue would be removed by the next operation that succeeds.
        _secretsToRemoveAfterCommit.clear();
        // The list is moved out before restore(), which would otherwise replace it with the
        // emptied list of the snapshot. With 3000 entries before the change, a failed commit finds
        // 3001 and drops the first; a failure before the insert finds 3000 and drops none.
        QList<BabyTrackerEntry> entries = std::move(_trackerEntries);
        if (entryAtTop && entries.size() > entriesBefore)
            entries.removeFirst();
        restore(std::move(before));
        if (entryAtTop)
            _trackerEntries = std::move(entries);
        // The error goes on to the caller only after every field is back, so code that handles it
        // sees the state from before the change.
        throw;
    }
    if (!_pendingAside.empty()) {
        qCInfo(lcCore) << "Velmora kept aside the stored data it could not read, now that a change was stored";
        // Cleared only after a commit that held. After a failed one the list stays filled, and the
        // next change tries again.
        _pendingAside.clear();
    }
    removeSecretsOfCommittedChange();
    // The state before the change, freed on a pool thread: a list of thousands of entries that the change copied
    // takes milliseconds to free, which the window need not wait for. Its texts are shared with the current state
    // only through Qt's atomic reference counts.
    QThreadPool::globalInstance()->start(
        [held = std::make_shared<Snapshot>(std::move(before))]() mutable { held.reset(); });
    // Listeners are told last, when memory and file agree. The batch has gone out of scope by
    // then, so a slot may start another change of its own.
    if (notify)
        Q_EMIT changed();
}

// ---- Saved cameras ----------------------------------------------------------------------------------------

void AppState::saveHistory(const StreamHistoryItem &item)
{
    transact([&] {
        StreamHistoryItem saved = item;
        const auto previous = std::find_if(_history.cbegin(), _history.cend(), [&](const StreamHistoryItem &existing) {
            return existing.streamId() == item.streamId();
        });
        // A missing thumbnail and an empty one count as the same. Saving a known camera again
        // without a picture then keeps the picture it had.
        const bool hasThumbnail = item.thumbnailBase64() && !item.thumbnailBase64()->isEmpty();
        if (!hasThumbnail && previous != _history.cend() && previous->thumbnailBase64()) {
            StreamHistoryItem::Changes keepThumbnail;
            keepThumbnail.thumbnailBase64 = *previous->thumbnailBase64();
            saved = item.copyWith(keepThumbnail);
        }
        if (previous != _history.cend())
            saved = saved.replacing(*previous); // what this version does not read of the camera stays with it
        // Removing first keeps one record per stream id and moves the camera to the top: with A,
        // B, C stored, saving B gives B, A, C. The iterator found above is invalid from here on,
        // so everything needed from the old record is taken before.
        _history.removeIf([&](const StreamHistoryItem &existing) { return existing.streamId() == item.streamId(); });
        _history.insert(0, saved);
        // An empty code writes nothing, so a code stored earlier under this camera's key is not
        // overwritten with a blank.
        if (!item.code().isEmpty())
            _secureStorage.write(_historyCodeKey(item.streamId()), item.code());
        _persistHistory();
        updateHomeWidget();
        return true;
    });
}

void AppState::saveHistoryThumbnail(const QString &streamId, const QString &thumbnailBase64)
{
    transact([&] {
        if (streamId.isEmpty() || thumbnailBase64.isEmpty())
            return false;
        // An unknown stream id changes nothing, so a thumbnail that arrives after its camera was
        // removed does not bring the camera back. A known camera is updated in place, with a new
        // connection time, and keeps its position in the list.
        const auto found = std::find_if(_history.begin(), _history.end(),
                                        [&](const StreamHistoryItem &item) { return item.streamId() == streamId; });
        if (found == _history.end())
            return false;
        StreamHistoryItem::Changes changes;
        changes.thumbnailBase64 = thumbnailBase64;
        changes.lastConnected = Timestamp::now();
        *found = found->copyWith(changes);
        _persistHistory();
        updateHomeWidget();
        return true;
    });
}

void AppState::removeHistoryItems(const QStringList &streamIds)
{
    transact([&] {
        if (streamIds.isEmpty())
            return false;
        // Every key is read and queued before the list changes. The codes themselves are removed
        // only after the shorter list is stored, so a failed write leaves the cameras with their
        // codes.
        for (const QString &streamId : streamIds) {
            _secureStorage.read(_historyCodeKey(streamId)); // a refusing keychain fails the removal here
            _secretsToRemoveAfterCommit.append(_historyCodeKey(streamId));
        }
        _history.removeIf([&](const StreamHistoryItem &item) { return streamIds.contains(item.streamId()); });
        _persistHistory();
        updateHomeWidget();
        return true;
    });
}

// ---- Children and monitor settings ------------------------------------------------------------------------

void AppState::selectChild(const QString &childId)
{
    transact([&] {
        const auto found = std::find_if(_children.cbegin(), _children.cend(),
                                        [&](const ChildProfile &child) { return child.id() == childId; });
        // An unknown id leaves the selection as it is, so _currentChildId is not set to a child
        // that is not in the list.
        if (found == _children.cend())
            return false;
        _currentChildId = childId;
        // The active settings follow the selected child. The children are written for the new
        // current id and the active settings under their own key, both in the same batch.
        _monitorSettings = found->effectiveSettings(_monitorSettings);
        _persistChildren();
        _persistMonitorSettings();
        updateHomeWidget();
        return true;
    });
}

void AppState::addChild(const QString &name)
{
    transact([&] {
        const QString childName = nameOrBaby(name);
        BabyMonitorSettings::Changes named;
        named.babyName = childName;
        // The new child starts from a copy of the active settings with only the name replaced, and
        // becomes the current child at once. Its id is a fresh UUID, so two children may have the
        // same name.
        const ChildProfile child(newUuidV4(), childName, _monitorSettings.copyWith(named));
        _children.append(child);
        _currentChildId = child.id();
        _monitorSettings = child.effectiveSettings(_monitorSettings);
        _persistChildren();
        _persistMonitorSettings();
        updateHomeWidget();
        return true;
    });
}

void AppState::removeChild(const QString &childId)
{
    transact([&] {
        // The last child is not removed, whatever id is given, since there must be one left to
        // become current.
        if (_children.size() == 1)
            return false;
        const bool existed = _children.removeIf([&](const ChildProfile &child) { return child.id() == childId; }) > 0;
        // Credentials are queued only when a child was really taken out; an id that matches none
        // queues nothing.
        if (existed)
            removeCredentialsAfterCommit(childOwner(childId));
        // Checked after the removal. With A and B stored and A current, removing A makes B current
        // and loads its settings, while removing B leaves the active settings untouched.
        const bool currentRemains = std::any_of(_children.cbegin(), _children.cend(),
                                                [this](const ChildProfile &child) { return child.id() == _currentChildId; });
        if (!currentRemains) {
            _currentChildId = _children.first().id();
            _monitorSettings = _children.first().effectiveSettings(_monitorSettings);
            _persistMonitorSettings();
        }
        // Comes after the choice above, because it also writes the current child's id; earlier, it
        // would store the id of the child just removed.
        _persistChildren();
        updateHomeWidget();
        return true;
    });
}

void AppState::updateChild(const QString &childId, const QString &name)
{
    transact([&] {
        const QString childName = nameOrBaby(name);
        const auto found = std::find_if(_children.begin(), _children.end(),
                                        [&](const ChildProfile &child) { return child.id() == childId; });
        if (found == _children.end())
            return false;
        BabyMonitorSettings::Changes named;
        named.babyName = childName;
        *found = found->copyWith(found->effectiveSettings(_monitorSettings).copyWith(named), childName);
        // The active settings hold the baby's name too, so renaming the current child has to
        // refresh and store them. For another child only its own record changes.
        if (childId == _currentChildId) {
            _monitorSettings = found->effectiveSettings(_monitorSettings);
            _persistMonitorSettings();
        }
        _persistChildren();
        updateHomeWidget();
        return true;
    });
}

void AppState::saveMonitorSettings(const BabyMonitorSettings &settings)
{
    transact([&] {
        BabyMonitorSettings::Changes named;
        // The current child's name replaces whatever name the given settings carry, so a rename
        // goes through updateChild() only.
        named.babyName = currentChild().name();
        _monitorSettings = settings.copyWith(named);
        _updateCurrentChildSettings(_monitorSettings);
        _persistChildren();
        _persistMonitorSettings();
        updateHomeWidget();
        return true;
    });
}

// ---- Lullabies --------------------------------------------------------------------------------------------

void AppState::addLullaby(const LullabyTrack &track)
{
    transact([&] {
        // A track with the same id is replaced rather than doubled, and the new one goes to the
        // end of the list.
        _lullabies.removeIf([&](const LullabyTrack &existing) { return existing.id() == track.id(); });
        _lullabies.append(track);
        _persistLullabies();
        return true;
    });
}

void AppState::removeLullaby(const QString &lullabyId)
{
    transact([&] {
        const bool wasSelected = _monitorSettings.selectedLullabyId() == lullabyId;
        // Only imported tracks are taken out; a built-in one with this id stays in the list.
        _lullabies.removeIf([&](const LullabyTrack &track) { return track.id() == lullabyId && !track.builtIn(); });
        if (wasSelected) {
            BabyMonitorSettings::Changes reset;
            reset.selectedLullabyId = LullabyTrack::defaultTrack().id();
            _monitorSettings = _monitorSettings.copyWith(reset);
            // The selection is held twice, in the active settings and in the current child's copy.
            // Resetting only the first would leave the child's record naming the old track.
            _updateCurrentChildSettings(_monitorSettings);
            _persistChildren();
            _persistMonitorSettings();
        }
        _persistLullabies();
        return true;
    });
}

// ---- Trusted viewer devices -------------------------------------------------------------------------------

void AppState::trustViewerDevice(const QString &deviceId, const QString &name)
{
    transact([&] {
        if (deviceId.isEmpty())
            return false;
        _trustedViewerDeviceIds.insert(deviceId);
        // A blank name leaves a name saved earlier as it is, so trusting a device again without a
        // name does not lose it. A device may also be trusted with no name at all.
        if (!name.trimmed().isEmpty())
            _trustedViewerDeviceNames.insert(deviceId, name.trimmed());
        _persistTrustedViewerDevices();
        return true;
    });
}

void AppState::removeTrustedViewerDevice(const QString &deviceId)
{
    transact([&] {
        _trustedViewerDeviceIds.remove(deviceId);
        _trustedViewerDeviceNames.remove(deviceId);
        _persistTrustedViewerDevices();
        return true;
    });
}

void AppState::clearTrustedViewerDevices()
{
    transact([&] {
        _trustedViewerDeviceIds.clear();
        _trustedViewerDeviceNames.clear();
        // The keys are removed instead of being written as an empty list and an empty object. Both
        // go in the same batch, so no names are left stored without their ids.
        _preferences.remove(QStringLiteral("trustedViewerDeviceIds"));
        _preferences.remove(QStringLiteral("trustedViewerDeviceNames"));
        return true;
    });
}

// ---- Tracker entries and alert events ---------------------------------------------------------------------

void AppState::addTrackerEntry(BabyTrackerEntry::Fields entry)
{
    transact([&] {
        // The id, the child and the trimmed note overwrite whatever the caller put in those
        // fields.
        entry.id = newUuidV4();
        entry.childId = _currentChildId;
        entry.note = entry.note.trimmed();
        // The operation must add exactly one entry, at index 0, and change no other. transact()
        // holds no copy of the list in this mode and undoes a failure by removing the first entry.
        _trackerEntries.insert(0, BabyTrackerEntry(std::move(entry)));
        _persistTrackerEntries();
        updateHomeWidget();
        return true;
    }, TrackerEntries::GainOneAtTop);
}

void AppState::removeTrackerEntry(const QString &entryId)
{
    transact([&] {
        _trackerEntries.removeIf([&](const BabyTrackerEntry &entry) { return entry.id() == entryId; });
        _persistTrackerEntries();
        updateHomeWidget();
        return true;
    });
}

void AppState::addMonitorEventHistory(const QString &streamId, const QString &role, const QString &type, double score,
                                      double threshold, const std::optional<QString> &childId,
                                      const std::optional<QString> &childName,
                                      const std::optional<QString> &streamName)
{
    transact([&] {
        const QString trimmedStreamId = streamId.trimmed();
        if (trimmedStreamId.isEmpty())
            return false;
        // Events of any other type are dropped without an error, and nothing is announced for
        // them.
        if (type != QLatin1String("sound") && type != QLatin1String("motion"))
            return false;
        MonitorEventHistoryEntry::Fields fields;
        fields.id = newUuidV4();
        fields.streamId = trimmedStreamId;
        fields.role = role;
        fields.type = type;
        fields.createdAt = Timestamp::now();
        // Values outside the range are brought to its nearest end, not refused: a score of 1.3 is
        // stored as 1.0 and one of -0.2 as 0.0.
        fields.score = std::clamp(score, 0.0, 1.0);
        fields.threshold = std::clamp(threshold, 0.0, 1.0);
        fields.childId = childId;
        fields.childName = childName;
        fields.streamName = streamName;
        _monitorEventHistory.insert(0, MonitorEventHistoryEntry(fields));
        // New events go in at the top, so the surplus is at the end. At the limit of 5000, the
        // next event makes 5001 and the one at index 5000 is dropped.
        if (_monitorEventHistory.size() > kMonitorEventHistoryLimit)
            _monitorEventHistory.erase(_monitorEventHistory.begin() + kMonitorEventHistoryLimit, _monitorEventHistory.end());
        _persistMonitorEventHistory();
        return true;
    });
}

// ---- First-time help and review prompt ----------------------------------------------------------------------

void AppState::completeOnboarding()
{
    transact([&] {
        _onboardingSeen = true;
        _preferences.setBool(QStringLiteral("onboardingSeen"), true);
        return true;
    });
}

void AppState::markStreamHelpSeen()
{
    transact([&] {
        _streamHelpSeen = true;
        _preferences.setBool(QStringLiteral("streamHelpSeen"), true);
        return true;
    });
}

void AppState::markHomeCoachSeen()
{
    transact([&] {
        // The flag and the version are stored together; with kHomeCoachVersion at 2, the version
        // key then holds 2. Raising the constant lets a reader tell that an older coach was seen.
        _homeCoachSeen = true;
        _homeCoachVersionSeen = kHomeCoachVersion;
        _preferences.setBool(QStringLiteral("homeCoachSeen"), true);
        _preferences.setInt(QStringLiteral("homeCoachVersionSeen"), kHomeCoachVersion);
        return true;
    });
}

void AppState::markTrackerHelpSeen()
{
    transact([&] {
        _trackerHelpSeen = true;
        _preferences.setBool(QStringLiteral("trackerHelpSeen"), true);
        return true;
    });
}

void AppState::resetFirstTimeHelpItems()
{
    transact([&] {
        _onboardingSeen = _streamHelpSeen = _homeCoachSeen = _trackerHelpSeen = _iosBackgroundNoticeSeen = false;
        _homeCoachVersionSeen = 0;
        // The keys must match the fields cleared above. A flag missing here would be false for
        // this run and true again after the next load.
        for (const char *flag : {"onboardingSeen", "streamHelpSeen", "homeCoachSeen", "trackerHelpSeen",
                                 "iosBackgroundNoticeSeen"})
            _preferences.setBool(QLatin1String(flag), false);
        _preferences.setInt(QStringLiteral("homeCoachVersionSeen"), 0);
        return true;
    });
}

void AppState::markReviewPromptShown()
{
    transact([&] {
        _preferences.setBool(QStringLiteral("reviewPromptShown"), true);
        // False means the flag is stored without changed(), as no field of the state was touched.
        return false;
    });
}

// ---- General settings -------------------------------------------------------------------------------------

void AppState::setBetaTestingEnabled(bool enabled)
{
    transact([&] {
        _betaTestingEnabled = enabled;
        _preferences.setBool(QStringLiteral("betaTestingEnabled"), enabled);
        return true;
    });
}

void AppState::setRoutingRegion(const QString &regionId)
{
    transact([&] {
        const RoutingRegion &region = RoutingRegionService::regionForId(regionId);
        // The id of the region that was looked up is stored, not the argument, so the id and the
        // coordinates come from the same entry.
        _routingRegion = region.id;
        _routingLatitude = region.latitude;
        _routingLongitude = region.longitude;
        _routingRegionAutoDetected = false;
        _persistRoutingRegion();
        return true;
    });
}

void AppState::detectRoutingRegion()
{
    _routingRegionService.detectCurrentRegion(this, [this](const DetectedRoutingRegion &detected) {
        applyDetectedRegion(detected);
    });
}

void AppState::applyDetectedRegion(const DetectedRoutingRegion &detected)
{
    // A detection that completes while the load or an operation is being stored (inside a keychain call's own
    // event loop) is stored right after it.
    if (_preferences.batchOpen()) {
        // The check is made again at each retry, every 10 ms until no batch is open. The timer is
        // bound to this object, so a pending retry is dropped when the object is destroyed.
        QTimer::singleShot(10, this, [this, detected] { applyDetectedRegion(detected); });
        return;
    }
    try {
        transact([&] {
            const RoutingRegion &region = RoutingRegionService::regionForId(detected.regionId);
            _routingRegion = detected.regionId;
            // Each coordinate falls back to the region's own separately when the detection brought
            // none.
            _routingLatitude = detected.latitude ? detected.latitude : region.latitude;
            _routingLongitude = detected.longitude ? detected.longitude : region.longitude;
            _routingRegionAutoDetected = true;
            _persistRoutingRegion();
            return true;
        });
    } catch (const StoreError &error) {
        // Nobody awaits a detection: its failure is reported, not thrown into the event loop.
        Q_EMIT routingRegionDetectionFailed(error.message());
    }
}

void AppState::setDeviceDisplayName(const QString &displayName)
{
    transact([&] {
        const QString trimmed = displayName.trimmed();
        // A blank name becomes the default text, and that text is what gets stored.
        _deviceName = trimmed.isEmpty() ? QStringLiteral("Velmora device") : trimmed;
        _preferences.setString(QStringLiteral("deviceDisplayName"), _deviceName);
        return true;
    });
}

void AppState::setMeasurementUnitMode(const QString &mode)
{
    transact([&] {
        // The checked mode, not the raw argument, goes to both the field and the store, so the two
        // agree.
        _measurementUnitMode = JsonRead::oneOf(mode, {"auto", "metric", "us"}, "auto");
        _preferences.setString(QStringLiteral("measurementUnitMode"), _measurementUnitMode);
        return true;
    });
}

void AppState::setLocale(const std::optional<QString> &languageCode)
{
    transact([&] {
        // The plain code is kept (never a QLocale round trip, which would turn "no" into "nb").
        _locale = languageCode ? std::optional<QString>(AppLocalizations::canonicalLanguageCode(*languageCode))
                               : std::nullopt;
        // No choice is stored as a missing key, not as an empty code, so it stays distinct from a
        // chosen language.
        if (_locale)
            _preferences.setString(QStringLiteral("languageCode"), *_locale);
        else
            _preferences.remove(QStringLiteral("languageCode"));
        return true;
    });
}
