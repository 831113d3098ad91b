#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "models/json_support.h"
#include "models/stream_video_settings.h"

/**
 * The monitor settings of one child: alerts, sounds, night light, stream and overlays, viewer approval, image
 * settings, publishing routes, the custom media server, the watch display and captures.
 *
 * The direct route's password and the custom server's token are fields like the others, but they belong in the
 * secure store: toPreferenceJson() is the form for the preference store, with both written as empty texts.
 */
class BabyMonitorSettings
{
public:
    static constexpr qint64 kOpaqueWhite = 0xFFFFFFFFLL; ///< colours: alpha in the top byte, then red, green, blue
    static constexpr int kDefaultLocalNetworkPort = 8787;
    static constexpr int kMinLocalNetworkPort = 1024;
    static constexpr int kMaxLocalNetworkPort = 65535;
    static constexpr int kMaxSsidLength = 32;
    static constexpr int kMinPasswordLength = 8;
    static constexpr int kMaxPasswordLength = 63;
    static constexpr int kMaxRecentNightLightColors = 5;
    static constexpr int kDefaultRecordLengthMinutes = 10;

    /// Every field, in the order toJson writes them; unnamed fields keep their defaults.
    struct Fields
    {
        QString babyName = QStringLiteral("Baby");
        double soundSensitivity = 0.65;
        double motionSensitivity = 0.55;
        bool backgroundAudio = true;
        bool nightMode = false;
        bool whiteNoise = false;
        bool lullaby = false;
        QString selectedLullabyId = QStringLiteral("default_lullaby");
        double lullabyVolume = 0.65;
        QString streamQuality = QStringLiteral("balanced");
        bool showQualityOverlay = false;
        bool showTimeOverlay = true;
        bool requireViewerApproval = true;
        QString nightLightMode = QStringLiteral("flashlight");
        double nightLightBrightness = 0.85;
        qint64 nightLightColor = kOpaqueWhite;
        QList<qint64> recentNightLightColors {};
        StreamVideoSettings streamVideoSettings {};
        bool cloudStreaming = true;
        bool localNetworkStreaming = false;
        bool directConnectionStreaming = false;
        int localNetworkPort = kDefaultLocalNetworkPort;
        QString directConnectionSsid {};
        QString directConnectionPassword {};
        bool customStreamingServerEnabled = false;
        bool customStreamingServerStreaming = false;
        QString customStreamingServerType = QStringLiteral("mediamtx");
        QString customStreamingPublishUrl {};
        QString customStreamingPlaybackUrl {};
        QString customStreamingBearerToken {};
        bool customStreamingUseSsl = true;
        bool customStreamingLowLatency = true;
        QString watchDisplayMode = QStringLiteral("videoAndMeters");
        bool watchShowSoundMeter = true;
        bool watchShowMotionMeter = true;
        bool watchShowBattery = true;
        bool watchShowQuality = false;
        bool watchShowTime = true;
        bool watchKeepScreenAwake = true;
        bool watchHighContrast = true;
        QStringList youtubeVideoHistory {};
        QString captureStorageMode = QStringLiteral("automatic");
        QString captureStorageDirectory {};
        int maxRecordLengthMinutes = kDefaultRecordLengthMinutes;

        bool operator==(const Fields &other) const = default;
    };

    /// The values copyWith replaces; fields left empty are copied. whiteNoise and lullaby are always copied.
    struct Changes
    {
        std::optional<QString> babyName {};
        std::optional<double> soundSensitivity {};
        std::optional<double> motionSensitivity {};
        std::optional<bool> backgroundAudio {};
        std::optional<bool> nightMode {};
        std::optional<QString> selectedLullabyId {};
        std::optional<double> lullabyVolume {};
        std::optional<QString> streamQuality {};
        std::optional<bool> showQualityOverlay {};
        std::optional<bool> showTimeOverlay {};
        std::optional<bool> requireViewerApproval {};
        std::optional<QString> nightLightMode {};
        std::optional<double> nightLightBrightness {};
        std::optional<qint64> nightLightColor {};
        std::optional<QList<qint64>> recentNightLightColors {};
        std::optional<StreamVideoSettings> streamVideoSettings {};
        std::optional<bool> cloudStreaming {};
        std::optional<bool> localNetworkStreaming {};
        std::optional<bool> directConnectionStreaming {};
        std::optional<int> localNetworkPort {};
        std::optional<QString> directConnectionSsid {};
        std::optional<QString> directConnectionPassword {};
        std::optional<bool> customStreamingServerEnabled {};
        std::optional<bool> customStreamingServerStreaming {};
        std::optional<QString> customStreamingServerType {};
        std::optional<QString> customStreamingPublishUrl {};
        std::optional<QString> customStreamingPlaybackUrl {};
        std::optional<QString> customStreamingBearerToken {};
        std::optional<bool> customStreamingUseSsl {};
        std::optional<bool> customStreamingLowLatency {};
        std::optional<QString> watchDisplayMode {};
        std::optional<bool> watchShowSoundMeter {};
        std::optional<bool> watchShowMotionMeter {};
        std::optional<bool> watchShowBattery {};
        std::optional<bool> watchShowQuality {};
        std::optional<bool> watchShowTime {};
        std::optional<bool> watchKeepScreenAwake {};
        std::optional<bool> watchHighContrast {};
        std::optional<QStringList> youtubeVideoHistory {};
        std::optional<QString> captureStorageMode {};
        std::optional<QString> captureStorageDirectory {};
        std::optional<int> maxRecordLengthMinutes {};
    };

    BabyMonitorSettings() = default; ///< the default record
    explicit BabyMonitorSettings(Fields fields)
        : _f(std::move(fields))
    {
    }

    const QString &babyName() const { return _f.babyName; }
    double soundSensitivity() const { return _f.soundSensitivity; }
    double motionSensitivity() const { return _f.motionSensitivity; }
    bool backgroundAudio() const { return _f.backgroundAudio; }
    bool nightMode() const { return _f.nightMode; }
    bool whiteNoise() const { return _f.whiteNoise; }
    bool lullaby() const { return _f.lullaby; }
    const QString &selectedLullabyId() const { return _f.selectedLullabyId; }
    double lullabyVolume() const { return _f.lullabyVolume; }
    const QString &streamQuality() const { return _f.streamQuality; }
    bool showQualityOverlay() const { return _f.showQualityOverlay; }
    bool showTimeOverlay() const { return _f.showTimeOverlay; }
    bool requireViewerApproval() const { return _f.requireViewerApproval; }
    const QString &nightLightMode() const { return _f.nightLightMode; }
    double nightLightBrightness() const { return _f.nightLightBrightness; }
    qint64 nightLightColor() const { return _f.nightLightColor; }
    const QList<qint64> &recentNightLightColors() const { return _f.recentNightLightColors; }
    const StreamVideoSettings &streamVideoSettings() const { return _f.streamVideoSettings; }
    bool cloudStreaming() const { return _f.cloudStreaming; }
    bool localNetworkStreaming() const { return _f.localNetworkStreaming; }
    bool directConnectionStreaming() const { return _f.directConnectionStreaming; }
    int localNetworkPort() const { return _f.localNetworkPort; }
    const QString &directConnectionSsid() const { return _f.directConnectionSsid; }
    const QString &directConnectionPassword() const { return _f.directConnectionPassword; }
    bool customStreamingServerEnabled() const { return _f.customStreamingServerEnabled; }
    bool customStreamingServerStreaming() const { return _f.customStreamingServerStreaming; }
    const QString &customStreamingServerType() const { return _f.customStreamingServerType; }
    const QString &customStreamingPublishUrl() const { return _f.customStreamingPublishUrl; }
    const QString &customStreamingPlaybackUrl() const { return _f.customStreamingPlaybackUrl; }
    const QString &customStreamingBearerToken() const { return _f.customStreamingBearerToken; }
    bool customStreamingUseSsl() const { return _f.customStreamingUseSsl; }
    bool customStreamingLowLatency() const { return _f.customStreamingLowLatency; }
    const QString &watchDisplayMode() const { return _f.watchDisplayMode; }
    bool watchShowSoundMeter() const { return _f.watchShowSoundMeter; }
    bool watchShowMotionMeter() const { return _f.watchShowMotionMeter; }
    bool watchShowBattery() const { return _f.watchShowBattery; }
    bool watchShowQuality() const { return _f.watchShowQuality; }
    bool watchShowTime() const { return _f.watchShowTime; }
    bool watchKeepScreenAwake() const { return _f.watchKeepScreenAwake; }
    bool watchHighContrast() const { return _f.watchHighContrast; }
    const QStringList &youtubeVideoHistory() const { return _f.youtubeVideoHistory; }
    const QString &captureStorageMode() const { return _f.captureStorageMode; }
    const QString &captureStorageDirectory() const { return _f.captureStorageDirectory; }
    int maxRecordLengthMinutes() const { return _f.maxRecordLengthMinutes; }

    /// The given values replace the current ones as they are: no clamping, trimming or checking.
    BabyMonitorSettings copyWith(const Changes &changes) const;

    /// All 44 keys in field order, credentials included.
    Json toJson() const;
    /// As toJson, with directConnectionPassword and customStreamingBearerToken written as "", and the members of
    /// the stored object that this version does not read after them, as they were stored (never sent to peers).
    Json toPreferenceJson() const;
    /// Reads an object by the reading rules of each field; raises JsonTypeError on a wrong type in a strict key.
    /// Members this version does not read are kept, through copyWith, for toPreferenceJson.
    static BabyMonitorSettings fromJson(const Json &object);

    bool operator==(const BabyMonitorSettings &other) const = default;

private:
    static QString _parseStreamQuality(const std::optional<QString> &value);
    static QString _parseDirectSsid(const std::optional<QString> &value);
    static QString _parseDirectPassword(const std::optional<QString> &value);
    static QString _parseCustomServerType(const std::optional<QString> &value);
    static QString _parseWatchDisplayMode(const std::optional<QString> &value);
    static QString _parseCaptureStorageMode(const std::optional<QString> &value);
    static int _parseRecordLength(const std::optional<double> &value);

    Fields _f;
    Json _unknownMembers = Json::object();
};
