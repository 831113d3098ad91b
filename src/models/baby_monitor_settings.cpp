/*
 * Turns one child's monitor settings into JSON and back, and makes changed copies of them. Reading
 * goes key by key: plain values fall back to the defaults of Fields, while the port, the record
 * length, the direct route's name and password and the texts with a closed set of values pass
 * through helpers that bring them into an allowed form. That normalising happens on reading alone;
 * the writers output the fields as they stand. Keys that have no field are set aside in
 * _unknownMembers on reading, carried along by copyWith and written back by toPreferenceJson, so a
 * read, change and store round keeps them.
 */
#include "models/baby_monitor_settings.h"

#include <algorithm>
#include <cmath>

#include "models/optional_change.h"

namespace {

// The first `count` UTF-16 units, without splitting a surrogate pair (half a pair would not survive a write).
QString leftWhole(const QString &text, int count)
{
    if (text.size() <= count)
        return text;
    // The unit at count - 1 is the last one that would be kept. If it opens a pair, its partner
    // lies beyond the cut, so both halves go: with a count of 32 and a pair at indexes 31 and 32,
    // the result has 31 units. The test for a count above 0 comes first because at(-1) is out of
    // range.
    if (count > 0 && text.at(count - 1).isHighSurrogate())
        --count;
    return text.left(count);
}

Json::array_t colourArray(const QList<qint64> &colours)
{
    // Each element is made from a qint64, so the colours are written as whole numbers. An empty
    // list gives an empty array.
    return Json::array_t(colours.begin(), colours.end());
}

Json textArray(const QStringList &texts)
{
    // Made an array from the start: a default Json is null, so an empty list would otherwise be
    // written as null instead of [].
    Json array = Json::array();
    for (const QString &text : texts)
        array.push_back(text.toStdString());
    return array;
}

// Gives at most the first kMaxRecentNightLightColors numbers in stored order. Items of other types
// are skipped and do not use up a place: [1, "x", 2, 3, 4, 5, 6] gives 1, 2, 3, 4, 5.
QList<qint64> readRecentColours(const Json &object)
{
    QList<qint64> colours;
    const Json *list = JsonRead::array(object, "recentNightLightColors");
    if (!list)
        return colours;
    for (const Json &item : *list) {
        // Tested before the item is looked at, so the list can reach the limit but not pass it.
        if (colours.size() == BabyMonitorSettings::kMaxRecentNightLightColors)
            break;
        if (item.is_number())
            colours.append(roundHalfAwayFromZero(item.get<double>()));
    }
    return colours;
}

// Keeps the order and any duplicates, skips items that are not texts, and sets no limit on the
// length. Without a list the result is empty.
QStringList readTexts(const Json &object, const char *key)
{
    QStringList texts;
    if (const Json *list = JsonRead::array(object, key)) {
        for (const Json &item : *list) {
            if (item.is_string())
                texts.append(QString::fromStdString(item.get<std::string>()));
        }
    }
    return texts;
}

// Clamped before rounding, so that any finite number (a huge one included) gives a port in range.
int readPort(const Json &object)
{
    const std::optional<double> port = JsonRead::number(object, "localNetworkPort");
    if (!port)
        return BabyMonitorSettings::kDefaultLocalNetworkPort;
    // The default port is for a missing number only; a number out of range moves to the nearest
    // bound instead. So 80 gives 1024, 70000 gives 65535, and no number gives 8787.
    const double bounded = std::clamp(
        *port, double(BabyMonitorSettings::kMinLocalNetworkPort), double(BabyMonitorSettings::kMaxLocalNetworkPort));
    return int(roundHalfAwayFromZero(bounded));
}

StreamVideoSettings readVideoSettings(const Json &object)
{
    const auto it = object.find("streamVideoSettings");
    // A missing key, null or any other value that is not an object gives the default image
    // settings, so the nested reader is only handed objects.
    if (it == object.end() || !it->is_object())
        return {};
    return StreamVideoSettings::fromJson(*it);
}

// A missing text and one of nothing but white space both end up empty, so callers have one case to
// test.
QString trimmedOrEmpty(const std::optional<QString> &value)
{
    return value ? value->trimmed() : QString();
}

} // namespace

BabyMonitorSettings BabyMonitorSettings::copyWith(const Changes &c) const
{
    // Starting from a full copy is what carries over the fields that Changes leaves empty, and
    // those it does not offer. A field newly added to Changes needs its own line below; without it
    // the requested change would be silently ignored.
    Fields f = _f;
    applyChange(f.babyName, c.babyName);
    applyChange(f.soundSensitivity, c.soundSensitivity);
    applyChange(f.motionSensitivity, c.motionSensitivity);
    applyChange(f.backgroundAudio, c.backgroundAudio);
    applyChange(f.nightMode, c.nightMode);
    applyChange(f.selectedLullabyId, c.selectedLullabyId);
    applyChange(f.lullabyVolume, c.lullabyVolume);
    applyChange(f.streamQuality, c.streamQuality);
    applyChange(f.showQualityOverlay, c.showQualityOverlay);
    applyChange(f.showTimeOverlay, c.showTimeOverlay);
    applyChange(f.requireViewerApproval, c.requireViewerApproval);
    applyChange(f.nightLightMode, c.nightLightMode);
    applyChange(f.nightLightBrightness, c.nightLightBrightness);
    applyChange(f.nightLightColor, c.nightLightColor);
    applyChange(f.recentNightLightColors, c.recentNightLightColors);
    applyChange(f.streamVideoSettings, c.streamVideoSettings);
    applyChange(f.cloudStreaming, c.cloudStreaming);
    applyChange(f.localNetworkStreaming, c.localNetworkStreaming);
    applyChange(f.directConnectionStreaming, c.directConnectionStreaming);
    applyChange(f.localNetworkPort, c.localNetworkPort);
    applyChange(f.directConnectionSsid, c.directConnectionSsid);
    applyChange(f.directConnectionPassword, c.directConnectionPassword);
    applyChange(f.customStreamingServerEnabled, c.customStreamingServerEnabled);
    applyChange(f.customStreamingServerStreaming, c.customStreamingServerStreaming);
    applyChange(f.customStreamingServerType, c.customStreamingServerType);
    applyChange(f.customStreamingPublishUrl, c.customStreamingPublishUrl);
    applyChange(f.customStreamingPlaybackUrl, c.customStreamingPlaybackUrl);
    applyChange(f.customStreamingBearerToken, c.customStreamingBearerToken);
    applyChange(f.customStreamingUseSsl, c.customStreamingUseSsl);
    applyChange(f.customStreamingLowLatency, c.customStreamingLowLatency);
    applyChange(f.watchDisplayMode, c.watchDisplayMode);
    applyChange(f.watchShowSoundMeter, c.watchShowSoundMeter);
    applyChange(f.watchShowMotionMeter, c.watchShowMotionMeter);
    applyChange(f.watchShowBattery, c.watchShowBattery);
    applyChange(f.watchShowQuality, c.watchShowQuality);
    applyChange(f.watchShowTime, c.watchShowTime);
    applyChange(f.watchKeepScreenAwake, c.watchKeepScreenAwake);
    applyChange(f.watchHighContrast, c.watchHighContrast);
    applyChange(f.youtubeVideoHistory, c.youtubeVideoHistory);
    applyChange(f.captureStorageMode, c.captureStorageMode);
    applyChange(f.captureStorageDirectory, c.captureStorageDirectory);
    applyChange(f.maxRecordLengthMinutes, c.maxRecordLengthMinutes);

    BabyMonitorSettings copy(std::move(f));
    // The constructor takes the fields only, so the copy starts with no unknown members. Without
    // this line a single change to the settings would lose them at the next write to the
    // preference store.
    copy._unknownMembers = _unknownMembers;
    return copy;
}

// Writes every key whatever its value, empty texts and lists included. fromJson relies on that: it
// takes the keys written here as the known ones. A key that is read there but not written here
// would count as unknown, and its old stored value would then be written back by toPreferenceJson.
Json BabyMonitorSettings::toJson() const
{
    Json json = Json::object();
    json["babyName"] = _f.babyName.toStdString();
    json["soundSensitivity"] = _f.soundSensitivity;
    json["motionSensitivity"] = _f.motionSensitivity;
    json["backgroundAudio"] = _f.backgroundAudio;
    json["nightMode"] = _f.nightMode;
    json["whiteNoise"] = _f.whiteNoise;
    json["lullaby"] = _f.lullaby;
    json["selectedLullabyId"] = _f.selectedLullabyId.toStdString();
    json["lullabyVolume"] = _f.lullabyVolume;
    json["streamQuality"] = _f.streamQuality.toStdString();
    json["showQualityOverlay"] = _f.showQualityOverlay;
    json["showTimeOverlay"] = _f.showTimeOverlay;
    json["requireViewerApproval"] = _f.requireViewerApproval;
    json["nightLightMode"] = _f.nightLightMode.toStdString();
    json["nightLightBrightness"] = _f.nightLightBrightness;
    json["nightLightColor"] = _f.nightLightColor;
    json["recentNightLightColors"] = colourArray(_f.recentNightLightColors);
    json["streamVideoSettings"] = _f.streamVideoSettings.toJson();
    json["cloudStreaming"] = _f.cloudStreaming;
    json["localNetworkStreaming"] = _f.localNetworkStreaming;
    json["directConnectionStreaming"] = _f.directConnectionStreaming;
    json["localNetworkPort"] = _f.localNetworkPort;
    json["directConnectionSsid"] = _f.directConnectionSsid.toStdString();
    json["directConnectionPassword"] = _f.directConnectionPassword.toStdString();
    json["customStreamingServerEnabled"] = _f.customStreamingServerEnabled;
    json["customStreamingServerStreaming"] = _f.customStreamingServerStreaming;
    json["customStreamingServerType"] = _f.customStreamingServerType.toStdString();
    json["customStreamingPublishUrl"] = _f.customStreamingPublishUrl.toStdString();
    json["customStreamingPlaybackUrl"] = _f.customStreamingPlaybackUrl.toStdString();
    json["customStreamingBearerToken"] = _f.customStreamingBearerToken.toStdString();
    json["customStreamingUseSsl"] = _f.customStreamingUseSsl;
    json["customStreamingLowLatency"] = _f.customStreamingLowLatency;
    json["watchDisplayMode"] = _f.watchDisplayMode.toStdString();
    json["watchShowSoundMeter"] = _f.watchShowSoundMeter;
    json["watchShowMotionMeter"] = _f.watchShowMotionMeter;
    json["watchShowBattery"] = _f.watchShowBattery;
    json["watchShowQuality"] = _f.watchShowQuality;
    json["watchShowTime"] = _f.watchShowTime;
    json["watchKeepScreenAwake"] = _f.watchKeepScreenAwake;
    json["watchHighContrast"] = _f.watchHighContrast;
    json["youtubeVideoHistory"] = textArray(_f.youtubeVideoHistory);
    json["captureStorageMode"] = _f.captureStorageMode.toStdString();
    json["captureStorageDirectory"] = _f.captureStorageDirectory.toStdString();
    json["maxRecordLengthMinutes"] = _f.maxRecordLengthMinutes;
    return json;
}

Json BabyMonitorSettings::toPreferenceJson() const
{
    // The secure store holds these two; the preference store keeps the keys so that the record's shape stays whole.
    Json json = toJson();
    json["directConnectionPassword"] = "";
    json["customStreamingBearerToken"] = "";
    // These keys cannot overwrite the ones above, the two blanked credentials included, because
    // fromJson sets aside only keys that toJson does not write.
    for (const auto &member : _unknownMembers.items())
        json[member.key()] = member.value();
    return json;
}

BabyMonitorSettings BabyMonitorSettings::fromJson(const Json &o)
{
    using namespace JsonRead;
    // An untouched record that supplies the fallbacks, so the default of a plain field is stated
    // once, in its initialiser in Fields.
    const Fields d;
    Fields f;
    f.babyName = text(o, "babyName").value_or(d.babyName);
    f.soundSensitivity = number(o, "soundSensitivity").value_or(d.soundSensitivity);
    f.motionSensitivity = number(o, "motionSensitivity").value_or(d.motionSensitivity);
    f.backgroundAudio = boolean(o, "backgroundAudio").value_or(d.backgroundAudio);
    f.nightMode = boolean(o, "nightMode").value_or(d.nightMode);
    f.whiteNoise = boolean(o, "whiteNoise").value_or(d.whiteNoise);
    f.lullaby = boolean(o, "lullaby").value_or(d.lullaby);
    f.selectedLullabyId = text(o, "selectedLullabyId").value_or(d.selectedLullabyId);
    f.lullabyVolume = number(o, "lullabyVolume").value_or(d.lullabyVolume);
    // Where a helper takes the optional text, it also picks the fallback, which is why there is no
    // value_or on these lines.
    f.streamQuality = _parseStreamQuality(textForm(o, "streamQuality"));
    f.showQualityOverlay = boolean(o, "showQualityOverlay").value_or(d.showQualityOverlay);
    f.showTimeOverlay = boolean(o, "showTimeOverlay").value_or(d.showTimeOverlay);
    f.requireViewerApproval = boolean(o, "requireViewerApproval").value_or(d.requireViewerApproval);
    f.nightLightMode = text(o, "nightLightMode").value_or(d.nightLightMode);
    f.nightLightBrightness = number(o, "nightLightBrightness").value_or(d.nightLightBrightness);
    // Colours need the 64-bit type: opaque white is 4294967295, which is above the largest 32-bit
    // signed int.
    f.nightLightColor = exactInteger(o, "nightLightColor").value_or(d.nightLightColor);
    f.recentNightLightColors = readRecentColours(o);
    f.streamVideoSettings = readVideoSettings(o);
    f.cloudStreaming = boolean(o, "cloudStreaming").value_or(d.cloudStreaming);
    f.localNetworkStreaming = boolean(o, "localNetworkStreaming").value_or(d.localNetworkStreaming);
    f.directConnectionStreaming = boolean(o, "directConnectionStreaming").value_or(d.directConnectionStreaming);
    f.localNetworkPort = readPort(o);
    f.directConnectionSsid = _parseDirectSsid(textForm(o, "directConnectionSsid"));
    f.directConnectionPassword = _parseDirectPassword(textForm(o, "directConnectionPassword"));
    f.customStreamingServerEnabled
        = boolean(o, "customStreamingServerEnabled").value_or(d.customStreamingServerEnabled);
    f.customStreamingServerStreaming
        = boolean(o, "customStreamingServerStreaming").value_or(d.customStreamingServerStreaming);
    f.customStreamingServerType = _parseCustomServerType(textForm(o, "customStreamingServerType"));
    // The addresses and the token lose surrounding white space and are otherwise kept as they were
    // stored; a missing one becomes empty.
    f.customStreamingPublishUrl = trimmedOrEmpty(textForm(o, "customStreamingPublishUrl"));
    f.customStreamingPlaybackUrl = trimmedOrEmpty(textForm(o, "customStreamingPlaybackUrl"));
    f.customStreamingBearerToken = trimmedOrEmpty(textForm(o, "customStreamingBearerToken"));
    f.customStreamingUseSsl = boolean(o, "customStreamingUseSsl").value_or(d.customStreamingUseSsl);
    f.customStreamingLowLatency = boolean(o, "customStreamingLowLatency").value_or(d.customStreamingLowLatency);
    f.watchDisplayMode = _parseWatchDisplayMode(textForm(o, "watchDisplayMode"));
    f.watchShowSoundMeter = boolean(o, "watchShowSoundMeter").value_or(d.watchShowSoundMeter);
    f.watchShowMotionMeter = boolean(o, "watchShowMotionMeter").value_or(d.watchShowMotionMeter);
    f.watchShowBattery = boolean(o, "watchShowBattery").value_or(d.watchShowBattery);
    f.watchShowQuality = boolean(o, "watchShowQuality").value_or(d.watchShowQuality);
    f.watchShowTime = boolean(o, "watchShowTime").value_or(d.watchShowTime);
    f.watchKeepScreenAwake = boolean(o, "watchKeepScreenAwake").value_or(d.watchKeepScreenAwake);
    f.watchHighContrast = boolean(o, "watchHighContrast").value_or(d.watchHighContrast);
    f.youtubeVideoHistory = readTexts(o, "youtubeVideoHistory");
    f.captureStorageMode = _parseCaptureStorageMode(textForm(o, "captureStorageMode"));
    f.captureStorageDirectory = text(o, "captureStorageDirectory").value_or(d.captureStorageDirectory);
    f.maxRecordLengthMinutes = _parseRecordLength(number(o, "maxRecordLengthMinutes"));
    BabyMonitorSettings settings(std::move(f));
    // Only an object has named members. For an array, items() would give the indexes as keys, and
    // these would be kept as if they were settings.
    if (o.is_object()) {
        // Only the keys of this object matter, not its values. Taking them from toJson avoids a
        // second list of names that would have to be kept in step.
        const Json known = settings.toJson();
        for (const auto &member : o.items()) {
            // Known members are left out because their fields already hold them, possibly in a
            // corrected form; keeping the raw value too would undo the correction on the next
            // write.
            if (!known.contains(member.key()))
                settings._unknownMembers[member.key()] = member.value();
        }
    }
    return settings;
}

QString BabyMonitorSettings::_parseStreamQuality(const std::optional<QString> &value)
{
    // The last argument is the fallback for a text outside the list. It repeats the default of
    // Fields::streamQuality, so the two have to be changed together; the same goes for the other
    // helpers that use oneOf.
    return JsonRead::oneOf(value, { "dataSaver", "balanced", "high" }, "balanced");
}

QString BabyMonitorSettings::_parseDirectSsid(const std::optional<QString> &value)
{
    // Trimmed before it is cut, so that leading spaces do not use up the length: two spaces
    // followed by 32 characters keep all 32. An empty name stays empty.
    return leftWhole(trimmedOrEmpty(value), kMaxSsidLength);
}

QString BabyMonitorSettings::_parseDirectPassword(const std::optional<QString> &value)
{
    const QString password = trimmedOrEmpty(value);
    // The length counts after trimming. A password that is too short is dropped whole, not kept in
    // part: 7 units give an empty text, 8 to 63 stay as they are, and 70 are cut to the first 63,
    // or 62 if the cut would split a pair.
    if (password.size() < kMinPasswordLength)
        return {};
    return leftWhole(password, kMaxPasswordLength);
}

QString BabyMonitorSettings::_parseCustomServerType(const std::optional<QString> &value)
{
    // The one allowed type is also the fallback, so any other stored type is replaced by it.
    return JsonRead::oneOf(value, { "mediamtx" }, "mediamtx");
}

QString BabyMonitorSettings::_parseWatchDisplayMode(const std::optional<QString> &value)
{
    // An unknown mode shows both the video and the meters, the same as a fresh record.
    return JsonRead::oneOf(value, { "videoAndMeters", "metersOnly", "videoOnly" }, "videoAndMeters");
}

QString BabyMonitorSettings::_parseCaptureStorageMode(const std::optional<QString> &value)
{
    // The mode is read apart from captureStorageDirectory, so "custom" can come together with an
    // empty directory; code that uses the pair has to expect that.
    return JsonRead::oneOf(value, { "automatic", "custom" }, "automatic");
}

int BabyMonitorSettings::_parseRecordLength(const std::optional<double> &value)
{
    if (!value || std::abs(*value) > 1e6) // far outside every allowed length; also keeps the rounding in range
        return kDefaultRecordLengthMinutes;
    // Rounded first, so that a stored 10.2 still matches 10.
    const qint64 minutes = roundHalfAwayFromZero(*value);
    // Only an exact match counts; the nearest allowed length is not looked for. So 30 stays 30,
    // while 45, 0 and -5 all give the default of 10.
    for (int allowed : { 1, 5, 10, 30, 60 }) {
        if (minutes == allowed)
            return allowed;
    }
    return kDefaultRecordLengthMinutes;
}
