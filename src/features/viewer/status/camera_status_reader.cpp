/*
 * Turns a camera's JSON status into an updated copy of the previous record. read() walks the keys
 * in order through small helpers that differ in what a missing key means: some keep the old value,
 * others clear it or fall back to a default. A JsonTypeError thrown by a helper ends the walk, and
 * the flags set on the way tell the caller how far it came. The list parsers are more lenient and
 * skip single bad entries instead of throwing.
 */
#include "features/viewer/status/camera_status_reader.h"

#include <algorithm>
#include <limits>

#include "platform/peer_text.h"
#include "services/streaming/connection_labels.h"

namespace {

// Gives nullptr for a missing key and for null alike. The pointer leads into `object`, so it must
// not outlive it.
const Json *present(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Text of a value, accepting numbers and flags in their JSON form; null and structured values count as absent.
std::optional<QString> looseText(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value || value->is_object() || value->is_array())
        return std::nullopt;
    return jsonToText(*value);
}

// A missing flag leaves the field as it was, so the previous status's value carries on.
void takeBool(const Json &status, const char *key, bool &field)
{
    if (const std::optional<bool> value = JsonRead::boolean(status, key))
        field = *value;
}

// Values outside the range are pulled to its edge, not dropped: with a low of 0.05, 0.02 becomes
// 0.05 and 1.4 becomes 1.0. A missing level keeps the old one.
void takeLevel(const Json &status, const char *key, double low, double &field)
{
    if (const std::optional<double> value = JsonRead::number(status, key))
        field = std::clamp(*value, low, 1.0);
}

// Checks the range before narrowing to int, as the cast would otherwise change the number. A
// battery of 3000000000 throws here and ends the reading, while 150 fits an int and merely becomes
// unknown in withinRange().
std::optional<int> exactInt(const Json &status, const char *key)
{
    const std::optional<qint64> value = JsonRead::exactInteger(status, key);
    if (value && (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()))
        throw JsonTypeError(QStringLiteral("%1 is out of range").arg(QLatin1String(key)));
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

// A number the camera sent outside what it can mean (a battery of 10^9 %, a count below zero) is not known.
std::optional<int> withinRange(std::optional<int> value, int low, int high)
{
    return value && *value >= low && *value <= high ? value : std::nullopt;
}

std::optional<QString> lineText(const Json &status, const char *key)
{
    const std::optional<QString> value = JsonRead::text(status, key);
    return value ? std::optional(PeerText::line(*value)) : std::nullopt;
}

// Image settings that cannot be read count as absent, as a value that is no map does: the defaults.
StreamVideoSettings readVideoSettings(const Json *value)
{
    if (!value || !value->is_object())
        return {};
    try {
        // Caught here and not in read(), so unreadable settings do not end the reading.
        return StreamVideoSettings::fromJson(*value);
    } catch (const JsonTypeError &) {
        return {};
    }
}

} // namespace

QVariantMap CameraSummary::toVariantMap() const
{
    return { { QStringLiteral("deviceId"), deviceId }, { QStringLiteral("label"), label },
        { QStringLiteral("details"), details }, { QStringLiteral("rawLabel"), rawLabel },
        { QStringLiteral("facing"), facing }, { QStringLiteral("selfie"), selfie },
        { QStringLiteral("current"), current } };
}

CameraStatusReader::Reading CameraStatusReader::read(
    const Json &status, const CameraStatusRecord &previous, bool stillFramePresent, const QDateTime &now)
{
    Reading reading;
    // Starting from the previous record is what lets missing keys, and all keys after an abort,
    // keep their old values.
    reading.record = previous;
    CameraStatusRecord &r = reading.record;
    // Set before each read, so that the catch block can name the key that failed. A new key needs
    // its own assignment here, or the abort is blamed on the one before it.
    const char *key = "quality";
    try {
        // A status without a quality label counts as live.
        QString label = lineText(status, key).value_or(ConnectionLabels::kLive);
        if (stillFramePresent && (label == ConnectionLabels::kConnecting || label == ConnectionLabels::kFailed))
            label = ConnectionLabels::kLivePreview;
        reading.connectionLabel = label;

        key = "streamQualityLabel";
        if (const std::optional<QString> value = lineText(status, key))
            r.streamQualityLabel = *value;
        key = "showTimeOverlay";
        takeBool(status, key, r.showTimeOverlay);
        key = "activeYoutubeVideoId";
        // Assigned directly, unlike the flags: a missing or null id clears the old one, which is
        // how a finished video disappears from the record.
        r.activeYoutubeVideoId = JsonRead::text(status, key);
        key = "activeYoutubeUrl";
        r.activeYoutubeUrl = JsonRead::text(status, key);
        key = "activeYoutubeErrorMessage";
        std::optional<QString> error = lineText(status, key);
        if (error && error->isEmpty())
            error.reset();
        std::optional<QString> pendingError;
        // The camera may repeat the same error in each status, so only a text that differs from
        // the previous record's is announced. The sequence "X", "X", none, "X" announces the first
        // and the last.
        if (error && error != previous.activeYoutubeErrorMessage)
            pendingError = error;
        r.activeYoutubeErrorMessage = error;
        key = "activeYoutubeRepeat";
        takeBool(status, key, r.activeYoutubeRepeat);

        key = "streamTimeMillis";
        // A time of another JSON type is passed over here and does not end the reading.
        if (const Json *time = present(status, key); time && time->is_number()) {
            // A reading beyond what a clock can hold is treated as absent, as any other unusable time.
            try {
                // The conversion comes first: if it throws, the receive time is not touched either
                // and the old pair still belongs together.
                r.streamTimeMillis = roundHalfAwayFromZero(time->get<double>());
                r.streamTimeReceivedAt = now;
            } catch (const JsonTypeError &) {
            }
        }
        reading.qualitySampleDue = true;

        key = "batteryPercent";
        // A missing battery value makes the level unknown; the old one is not kept.
        r.batteryPercent = withinRange(exactInt(status, key), 0, 100);
        key = "viewers";
        // Here a missing key keeps the old count, while a negative one makes it unknown.
        if (present(status, key))
            r.viewerCount = withinRange(exactInt(status, key), 0, std::numeric_limits<int>::max());
        key = "viewerDetails";
        r.activeViewers = _parseActiveViewers(present(status, key), r.activeViewers);
        key = "selfieMode";
        takeBool(status, key, r.selfieMode);
        key = "cameras";
        r.cameras = _parseCameraSummaries(present(status, key), r.cameras);

        key = "soundLevel";
        takeLevel(status, key, 0.0, r.soundLevel);
        key = "soundThreshold";
        takeLevel(status, key, 0.05, r.soundThreshold);
        key = "motionScore";
        takeLevel(status, key, 0.0, r.motionScore);
        key = "motionThreshold";
        takeLevel(status, key, 0.05, r.motionThreshold);
        // Set only after all four values, so a bad threshold leaves it false even though earlier
        // levels are already in the record.
        reading.telemetryTaken = true;

        key = "whiteNoisePlaying";
        takeBool(status, key, r.whiteNoisePlaying);
        key = "lullabyPlaying";
        takeBool(status, key, r.lullabyPlaying);
        key = "lightOn";
        const bool lightOn = JsonRead::boolean(status, key).value_or(false);
        key = "screenLightOn";
        const bool screenLightOn = JsonRead::boolean(status, key).value_or(false);
        // Either light is enough. A missing key counts as off here, so the old state does not
        // carry over.
        r.nightLightActive = lightOn || screenLightOn;
        key = "streamVideoSettings";
        const Json *settings = present(status, key);
        // Missing settings give the defaults, not the previous settings.
        r.streamVideoSettings = readVideoSettings(settings);
        reading.pendingError = pendingError;
        reading.complete = true;
    } catch (const JsonTypeError &) {
        reading.abortedAtKey = QString::fromLatin1(key);
    }
    return reading;
}

QList<CameraSummary> CameraStatusReader::_parseCameraSummaries(
    const Json *value, const QList<CameraSummary> &previous)
{
    if (!value || !value->is_array())
        return previous;
    QList<CameraSummary> cameras;
    // An empty list is still a list and clears the known cameras; entries that are no objects are
    // skipped.
    for (const Json &entry : *value) {
        if (!entry.is_object())
            continue;
        CameraSummary camera;
        camera.deviceId = looseText(entry, "deviceId").value_or(QString());
        // An entry without a device id is dropped. A numeric id passes, since looseText() turns it
        // into text.
        if (camera.deviceId.isEmpty())
            continue;
        camera.label = PeerText::name(looseText(entry, "label").value_or(QStringLiteral("Camera")));
        camera.details = PeerText::line(looseText(entry, "details").value_or(QString()));
        camera.rawLabel = looseText(entry, "rawLabel").value_or(QString());
        camera.facing = looseText(entry, "facing").value_or(QString());
        camera.selfie = JsonRead::isTrue(entry, "selfie");
        camera.current = JsonRead::isTrue(entry, "current");
        cameras.append(camera);
    }
    return cameras;
}

QList<ActiveViewerInfo> CameraStatusReader::_parseActiveViewers(
    const Json *value, const QList<ActiveViewerInfo> &previous)
{
    if (!value || !value->is_array())
        return previous;
    QList<ActiveViewerInfo> viewers;
    for (const Json &entry : *value) {
        if (!entry.is_object())
            continue;
        ActiveViewerInfo info = ActiveViewerInfo::fromJson(entry);
        // Viewers without a client id are left out one by one; the rest of the list still counts.
        if (!info.clientId().isEmpty())
            viewers.append(info);
    }
    return viewers;
}
