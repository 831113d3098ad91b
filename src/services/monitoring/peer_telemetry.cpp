/*
 * Turns the viewers' statistics reports into one motion estimate and one sound level. sample()
 * folds the reports into a Totals through addReport(), compares the result with the totals
 * remembered from the previous call, and then stores the new totals for the next one. The deltas
 * must therefore be taken before the members are overwritten. Since each call moves that
 * reference, calling more often gives smaller deltas.
 */
#include "services/monitoring/peer_telemetry.h"

#include <algorithm>
#include <cmath>

namespace {

// A report value that is a number, or a text that reads as one; never a flag, and never infinite or NaN (which
// would slip through every clamp below).
std::optional<double> numberOf(const QVariantMap &report, const QString &key)
{
    const auto found = report.constFind(key);
    if (found == report.constEnd())
        return std::nullopt;
    const QVariant &value = *found;
    bool ok = false;
    double number = 0.0;
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        number = value.toDouble(&ok);
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        number = value.toString().toDouble(&ok);
        break;
    // Booleans and other types end here with ok still false, so they count as absent.
    default:
        break;
    }
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString textOf(const QVariantMap &report, const QString &key)
{
    // A missing or non-text value becomes an empty string, which matches none of the names
    // compared below.
    const QVariant value = report.value(key);
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

// Rounded into the counters' range; totals beyond it are not real byte counts.
qint64 roundedCount(double value)
{
    // Limited before rounding because llround() has no defined result for values outside its
    // range.
    return std::llround(std::clamp(value, 0.0, 9.0e15));
}

// Bytes are added up over the reports, while frames, energy, duration and level keep the largest
// value seen.
struct Totals
{
    qint64 frames = 0;
    double energy = 0.0;
    double duration = 0.0;
    qint64 audioBytes = 0;
    qint64 videoBytes = 0;
    double level = 0.0;
};

void addReport(Totals &totals, const QVariantMap &report)
{
    // "mediaType" is consulted only when "kind" is absent or not text; a "kind" that is an empty
    // text is still used.
    const bool kindIsText = report.value(QStringLiteral("kind")).metaType().id() == QMetaType::QString;
    const QString kind = textOf(report, kindIsText ? QStringLiteral("kind") : QStringLiteral("mediaType"));
    const QString type = textOf(report, QStringLiteral("type"));
    const bool outbound = type == QLatin1String("outbound-rtp");
    const bool microphone = type == QLatin1String("media-source") && kind == QLatin1String("audio");
    if (!outbound && !microphone)
        return;

    // The first key holding a number decides this report's level, even if a later key is higher;
    // across reports the loudest wins.
    for (const char *key : {"audioLevel", "audioInputLevel", "audioOutputLevel"}) {
        if (const auto level = numberOf(report, QLatin1String(key))) {
            totals.level = std::max(totals.level, std::clamp(*level, 0.0, 1.0));
            break;
        }
    }
    // Several viewers' reports can describe the same microphone, so adding their energy and
    // duration would count it repeatedly.
    if (const auto energy = numberOf(report, QStringLiteral("totalAudioEnergy")))
        totals.energy = std::max(totals.energy, *energy);
    if (const auto duration = numberOf(report, QStringLiteral("totalSamplesDuration")))
        totals.duration = std::max(totals.duration, *duration);
    if (!outbound)
        return;
    const qint64 bytes = roundedCount(numberOf(report, QStringLiteral("bytesSent")).value_or(0.0));
    if (kind == QLatin1String("audio")) {
        totals.audioBytes += bytes;
    } else if (kind == QLatin1String("video")) {
        totals.videoBytes += bytes;
        if (const auto frames = numberOf(report, QStringLiteral("framesSent")))
            totals.frames = std::max(totals.frames, roundedCount(*frames));
    }
}

} // namespace

TelemetrySample PeerTelemetry::sample(const QList<std::optional<QList<QVariantMap>>> &peerReports)
{
    TelemetrySample result;
    if (peerReports.isEmpty())
        return result;

    // Starting from the remembered values keeps frames, energy and duration from falling when a
    // viewer leaves; bytes and level start at zero.
    Totals totals{_lastFramesSent, _lastTotalAudioEnergy, _lastTotalSamplesDuration};
    for (const auto &reports : peerReports) {
        if (!reports) {
            result.statsUnavailable = true;
            continue;
        }
        for (const QVariantMap &report : *reports)
            addReport(totals, report);
    }
    result.audioBytesSent = totals.audioBytes;
    result.videoBytesSent = totals.videoBytes;
    // Without any bytes the old total stands in, so a gap does not look like a burst afterwards.
    // From 5,000,000 through an empty reading to 5,200,000, the deltas are 0 and 200,000; a stored
    // 0 would have produced the full 3,000,000.
    const qint64 totalBytes
        = totals.audioBytes > 0 || totals.videoBytes > 0 ? totals.audioBytes + totals.videoBytes : _lastBytesSent;

    const qint64 frameDelta = std::clamp(totals.frames - _lastFramesSent, qint64(0), kMaxFrameDelta);
    const qint64 byteDelta = std::clamp(totalBytes - _lastBytesSent, qint64(0), kMaxByteDelta);
    const double energyDelta = totals.energy - _lastTotalAudioEnergy;
    const double durationDelta = totals.duration - _lastTotalSamplesDuration;
    // Energy gained per second of sound can raise the reported level but not lower it: 0.5 over 5
    // seconds gives 0.1. Both deltas must be positive, which also avoids dividing by zero.
    if (energyDelta > 0 && durationDelta > 0)
        totals.level = std::max(totals.level, std::clamp(energyDelta / durationDelta, 0.0, 1.0));

    _lastFramesSent = totals.frames;
    _lastBytesSent = totalBytes;
    _lastTotalAudioEnergy = totals.energy;
    _lastTotalSamplesDuration = totals.duration;

    const double frameShare = std::clamp(double(frameDelta) / double(kMaxFrameDelta), 0.0, 1.0);
    const double byteShare = std::clamp(double(byteDelta) / double(kMaxByteDelta), 0.0, 1.0);
    // 150 frames and 600,000 bytes give 0.35 × 0.5 + 0.65 × 0.2 = 0.305.
    result.motion = std::clamp(kFrameWeight * frameShare + kByteWeight * byteShare, 0.0, 1.0);
    result.soundLevel = totals.level;
    return result;
}
