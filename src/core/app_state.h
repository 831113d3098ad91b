#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "models/baby_monitor_settings.h"
#include "models/baby_tracker_entry.h"
#include "models/child_profile.h"
#include "models/lullaby_track.h"
#include "models/monitor_event_history_entry.h"
#include "models/stream_history_item.h"
#include "services/device/device_identity_service.h"
#include "services/routing/routing_region_service.h"

class PreferenceStore;
class SecureStore;

/**
 * The one app-wide, change-notifying state: settings of the current child, children, saved cameras, tracker
 * entries, alert history, lullabies, trusted viewer devices, server addresses, routing region, this installation's
 * identity, language, unit mode and first-time-help flags. It is the only user of the preference and secure
 * stores. Lives on the UI thread for the whole run.
 *
 * Every mutator changes memory, writes the affected keys together and then emits changed(). A failing write
 * raises StoreError to the caller and puts every field back as it was: an operation is either stored and
 * notified, or changes nothing. markReviewPromptShown() writes without notifying; markLoaded() notifies without
 * writing.
 *
 * The load reads every stored key on its own, and every record of a stored list on its own: a value or record
 * that cannot be read is kept aside in the store (see PreferenceStore::keepAside), takes its default or is left
 * out, and everything else loads. What was kept aside is listed by unreadableData() for the user to be told. When
 * the store cannot be written to keep it aside (a full disk), the file is left as it was, and every later change
 * keeps it aside first, in the same write, until one is stored: no change writes over data that was not read.
 * Records are written back with the text they were read from while they are unchanged (see StoredText).
 */
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool onboardingSeen READ onboardingSeen NOTIFY changed)
    Q_PROPERTY(bool streamHelpSeen READ streamHelpSeen NOTIFY changed)
    Q_PROPERTY(bool homeCoachSeen READ homeCoachSeen NOTIFY changed)
    Q_PROPERTY(bool trackerHelpSeen READ trackerHelpSeen NOTIFY changed)
    Q_PROPERTY(int homeCoachVersionSeen READ homeCoachVersionSeen NOTIFY changed)
    Q_PROPERTY(QString measurementUnitMode READ measurementUnitMode NOTIFY changed)
    Q_PROPERTY(QString localeCode READ localeCode NOTIFY changed)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY changed)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(QString currentChildId READ currentChildId NOTIFY changed)
    Q_PROPERTY(QString routingRegion READ routingRegion NOTIFY changed)
    Q_PROPERTY(bool betaTestingEnabled READ betaTestingEnabled NOTIFY changed)

public:
    static constexpr int kMonitorEventHistoryLimit = 5000;
    static constexpr int kHomeCoachVersion = 2;

    AppState(PreferenceStore &preferences, SecureStore &secureStorage, QObject *parent = nullptr);
    AppState(PreferenceStore &preferences, SecureStore &secureStorage, RoutingRegionService routingRegionService,
             QObject *parent = nullptr);

    /// Loads every stored value, migrating old forms, and marks the state loaded. Values that cannot be read are
    /// kept aside (unreadableData()) and never end the load. A store that refuses a read or a write does not end
    /// it either: every step still runs, and the first such error is raised once the state is marked loaded.
    void load();
    void markLoaded();
    /// Returns once every change made so far is in the file (the app's quit, the benchmarks).
    void waitForStoredWrites();

    /// The default API base and relay URL: build settings, overridden at run time by VELMORA_API_BASE and
    /// VELMORA_RELAY_URL.
    static QString defaultServerHttp();
    static QString defaultServerWs();

    // Fields
    const QList<StreamHistoryItem> &history() const { return _history; }
    const QList<ChildProfile> &children() const { return _children; }
    const QList<BabyTrackerEntry> &trackerEntries() const { return _trackerEntries; }
    const QList<MonitorEventHistoryEntry> &monitorEventHistory() const { return _monitorEventHistory; }
    const QList<LullabyTrack> &lullabies() const { return _lullabies; }
    bool onboardingSeen() const { return _onboardingSeen; }
    bool streamHelpSeen() const { return _streamHelpSeen; }
    bool homeCoachSeen() const { return _homeCoachSeen; }
    bool trackerHelpSeen() const { return _trackerHelpSeen; }
    bool iosBackgroundNoticeSeen() const { return _iosBackgroundNoticeSeen; }
    int homeCoachVersionSeen() const { return _homeCoachVersionSeen; }
    const QString &measurementUnitMode() const { return _measurementUnitMode; }
    /// The servers in force for this run: the environment's (VELMORA_API_BASE, VELMORA_RELAY_URL) when set, and
    /// then never stored; else the stored ones; else the build's defaults.
    const QString &serverHttp() const { return _serverHttp; }
    const QString &serverWs() const { return _serverWs; }
    const QString &routingRegion() const { return _routingRegion; }
    std::optional<double> routingLatitude() const { return _routingLatitude; }
    std::optional<double> routingLongitude() const { return _routingLongitude; }
    bool routingRegionAutoDetected() const { return _routingRegionAutoDetected; }
    bool betaTestingEnabled() const { return _betaTestingEnabled; }
    const QString &sourceStreamId() const { return _sourceStreamId; }
    const QString &sourcePairingCode() const { return _sourcePairingCode; }
    /// The chosen interface language code; none means the system's.
    const std::optional<QString> &locale() const { return _locale; }
    QString localeCode() const { return _locale.value_or(QString()); }
    int launchCount() const { return _launchCount; }
    const BabyMonitorSettings &monitorSettings() const { return _monitorSettings; }
    const QString &currentChildId() const { return _currentChildId; }
    const QString &deviceId() const { return _deviceId; }
    const QString &deviceName() const { return _deviceName; }
    bool loaded() const { return _loaded; }
    const QSet<QString> &trustedViewerDeviceIds() const { return _trustedViewerDeviceIds; }
    const QHash<QString, QString> &trustedViewerDeviceNames() const { return _trustedViewerDeviceNames; }

    // Queries
    const ChildProfile &currentChild() const;
    LullabyTrack selectedLullabyTrack(const std::optional<QString> &lullabyId = std::nullopt) const;
    bool isTrustedViewerDevice(const QString &deviceId) const;
    QList<BabyTrackerEntry> trackerEntriesForChild(const QString &childId) const;
    QList<MonitorEventHistoryEntry> monitorEventHistoryFor(const QString &streamId, const QString &role) const;
    bool usesUsMeasurementUnits() const;
    /// As usesUsMeasurementUnits for the "auto" mode, given the device locale's country code.
    static bool usesUsUnitsForCountry(const QString &countryCode);
    bool canShowReviewPrompt() const;
    /// True when this session has no keychain: secrets (pairing codes, passwords, tokens) last only until the app
    /// closes, while everything else is stored as usual.
    bool keepsSecretsForThisRunOnly() const;
    /// True the first time it is asked in a run that keeps secrets in memory only: the screen that asks shows the
    /// notice, once per run.
    bool takeSecretsForThisRunNotice();

    /// A stored value, or some records of a stored list, that the last load could not read, and the preference
    /// key that now holds them as they were stored.
    struct UnreadableData
    {
        QString key;
        QString keptAs;
        int records = 0; ///< 0: the whole value; else the number of records of the list kept aside
    };
    const QList<UnreadableData> &unreadableData() const { return _unreadableData; }
    /// False while the unreadable data is still where it was, because the store could not be written to keep it
    /// aside: the file is left as it was, and the next change that is stored keeps it aside first.
    bool unreadableDataKeptAside() const { return _pendingAside.empty(); }
    /// The whole preference file the store could not read, moved aside under this name; empty when none was.
    QString setAsidePreferenceFile() const;
    /// The folder of the profile when the start found that it cannot be written there; empty when it can.
    const QString &notWritableFolder() const { return _notWritableFolder; }
    /// Called at the start when the profile's folder cannot be written (a read-only or full disk).
    void noteFolderNotWritable(const QString &folder) { _notWritableFolder = folder; }
    /// True the first time it is asked after a load that has something to tell about the store (data kept aside
    /// or left in place, a file set aside, a folder that cannot be written): the app tells the user once.
    bool takeUnreadableDataNotice();
    /// The preference file, named to the user as the place where unreadable data was kept.
    QString preferenceFilePath() const;

    // Saved cameras
    void saveHistory(const StreamHistoryItem &item);
    void saveHistoryThumbnail(const QString &streamId, const QString &thumbnailBase64);
    void removeHistoryItems(const QStringList &streamIds);

    // Children and monitor settings
    void selectChild(const QString &childId);
    void addChild(const QString &name);
    void removeChild(const QString &childId);
    void updateChild(const QString &childId, const QString &name);
    void saveMonitorSettings(const BabyMonitorSettings &settings);

    // Lullabies
    void addLullaby(const LullabyTrack &track);
    void removeLullaby(const QString &lullabyId);

    // Trusted viewer devices
    void trustViewerDevice(const QString &deviceId, const QString &name);
    void removeTrustedViewerDevice(const QString &deviceId);
    void clearTrustedViewerDevices();

    // Tracker entries and alert events
    /// A new entry of the current child from the given values: a new id, the current child's id, the note
    /// trimmed, inserted at the top (the list is not re-sorted).
    void addTrackerEntry(BabyTrackerEntry::Fields entry);
    void removeTrackerEntry(const QString &entryId);
    void addMonitorEventHistory(const QString &streamId, const QString &role, const QString &type, double score,
                                double threshold, const std::optional<QString> &childId,
                                const std::optional<QString> &childName, const std::optional<QString> &streamName);

    // First-time help and review prompt
    void completeOnboarding();
    void markStreamHelpSeen();
    void markHomeCoachSeen();
    void markTrackerHelpSeen();
    void resetFirstTimeHelpItems();
    void markReviewPromptShown();

    // General settings
    void setBetaTestingEnabled(bool enabled);
    void setRoutingRegion(const QString &regionId);
    /// Starts a detection; its result is stored and announced whenever it arrives.
    void detectRoutingRegion();
    void setDeviceDisplayName(const QString &displayName);
    void setMeasurementUnitMode(const QString &mode);
    void setLocale(const std::optional<QString> &languageCode);

    /// The secure-store key of a saved camera's code.
    static QString _historyCodeKey(const QString &streamId);
    static QList<LullabyTrack> builtInLullabies();

Q_SIGNALS:
    /// Any field changed: every view that reads the state re-reads it.
    void changed();
    /// A routing-region detection could not store its result.
    void routingRegionDetectionFailed(const QString &message);

private:
    // Load steps
    void loadFlagsAndIdentity();
    void loadSettingsAndChildren();
    void loadRecords();
    void rewriteListsWithRecordsKeptAside();
    void ensureIdentityAfterFailure();
    QString _storedTextAfterFailure(const QString &name);
    void loadRoutingRegion();
    template<typename Read>
    auto readStored(const QString &name, Read read, decltype(read()) fallback) -> decltype(read());
    template<typename ReadRecord>
    void readStoredRecords(const QString &name, ReadRecord readRecord);
    void keepValueAside(const QString &name);
    struct PendingAside
    {
        QString key;
        std::optional<std::vector<Json>> records; ///< none: the key's whole value
    };
    QString keepAside(const PendingAside &aside);
    void keepPendingAside();
    void noteLoadError(const QString &message);
    std::optional<QString> readSecretAtLoad(const QString &key);
    void writeSecretAtLoad(const QString &key, const QString &value);
    QString _readSecretWithLegacyPreference(const QString &key);
    BabyMonitorSettings readSettingsWithCredentials(const QString &text, const QString &ownerKey);
    BabyMonitorSettings readSettingsObjectWithCredentials(Json object, const QString &ownerKey);
    BabyMonitorSettings _withDirectConnectionDefaults(const BabyMonitorSettings &settings) const;
    QHash<QString, QString> _loadTrustedViewerDeviceNames();
    static QString _sanitizeServerUrl(const QString &stored, const QString &fallback);

    // Persistence
    void _persistHistory();
    void _persistChildren();
    void _persistMonitorSettings();
    void _persistLullabies();
    void _persistTrackerEntries();
    void _persistMonitorEventHistory();
    void _persistTrustedViewerDevices();
    void _persistRoutingRegion();
    void writeCredentials(const BabyMonitorSettings &settings, const QString &ownerKey);
    void removeCredentialsAfterCommit(const QString &ownerKey);
    void removeSecretsOfCommittedChange();
    void _updateCurrentChildSettings(const BabyMonitorSettings &settings);
    void applyDetectedRegion(const DetectedRoutingRegion &detected);
    void updateHomeWidget() const;

    /// Runs one operation's memory changes and writes as one: the writes reach the file together, and when any of
    /// them fails every field is put back and the error raised. `change` returns whether listeners are notified.
    /// What a change does to the tracker entries, for what transact() holds to put back on a failed write.
    enum class TrackerEntries { MayChange, GainOneAtTop };
    template<typename Change>
    void transact(Change change, TrackerEntries trackerEntries = TrackerEntries::MayChange);
    struct Snapshot;
    Snapshot snapshot() const;
    void restore(Snapshot snapshot);

    PreferenceStore &_preferences;
    DeviceIdentityService _deviceIdentityService;
    SecureStore &_secureStorage;
    RoutingRegionService _routingRegionService;
    QList<StreamHistoryItem> _history;
    QList<ChildProfile> _children;
    QList<BabyTrackerEntry> _trackerEntries;
    QList<MonitorEventHistoryEntry> _monitorEventHistory;
    QList<LullabyTrack> _lullabies;
    bool _onboardingSeen = false;
    bool _streamHelpSeen = false;
    bool _homeCoachSeen = false;
    bool _trackerHelpSeen = false;
    bool _iosBackgroundNoticeSeen = false;
    int _homeCoachVersionSeen = 0;
    QString _measurementUnitMode = QStringLiteral("auto");
    QString _serverHttp;
    QString _serverWs;
    QString _routingRegion = QStringLiteral("global");
    std::optional<double> _routingLatitude;
    std::optional<double> _routingLongitude;
    bool _routingRegionAutoDetected = false;
    bool _betaTestingEnabled = false;
    QString _sourceStreamId;
    QString _sourcePairingCode;
    std::optional<QString> _locale;
    int _launchCount = 0;
    BabyMonitorSettings _monitorSettings;
    QString _currentChildId;
    QString _deviceId;
    QString _deviceName;
    bool _loaded = false;
    QSet<QString> _trustedViewerDeviceIds;
    QHash<QString, QString> _trustedViewerDeviceNames;

    QList<UnreadableData> _unreadableData;
    /// What the load could not read and has not yet kept aside in a write that held: kept aside again by every
    /// change until one is stored, so that no change writes over it.
    std::vector<PendingAside> _pendingAside;
    QString _notWritableFolder;
    QSet<QString> _listsWithRecordsKeptAside;
    std::optional<QString> _loadError; ///< the first refusal of a store during the load
    bool _secretsNoticeTaken = false;
    bool _unreadableNoticeTaken = false;
    QStringList _secretsToRemoveAfterCommit; ///< by the operation running, once its writes are stored
};
