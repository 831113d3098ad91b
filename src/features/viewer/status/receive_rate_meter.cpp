/*
 * Derives the audio and video rates from growing byte totals: sample() picks each kind's total out
 * of the reports, compares it with the one stored last time and stores the new one.
 */
#include "features/viewer/status/receive_rate_meter.h"

#include <algorithm>
#include <cmath>

namespace {

QString kindOf(const QVariantMap &report)
{
    const QVariant kind = report.value(QStringLiteral("kind"));
    if (kind.isValid() && !kind.isNull())
        return kind.toString();
    return report.value(QStringLiteral("mediaType")).toString();
}

std::optional<double> byteCount(const QVariantMap &report)
{
    const QVariant value = report.value(QStringLiteral("bytesReceived"));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    // Text is trimmed before parsing; unreadable or non-finite values make the report count as
    // having no total.
    const double bytes = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                              : value.toDouble(&ok);
    if (!ok || !std::isfinite(bytes))
        return std::nullopt;
    return bytes;
}

double kbps(qint64 now, qint64 before, double seconds)
{
    // A total that fell counts as no growth. For 125000 new bytes in 2 seconds the result is
    // 125000 * 8 / 2 / 1000 = 500 kbit/s.
    const double delta = std::clamp(double(now - before), 0.0, ReceiveRateMeter::kMaxByteDelta);
    return delta * 8 / seconds / 1000;
}

} // namespace

void ReceiveRateMeter::sample(const QList<QVariantMap> &reports, const QDateTime &now)
{
    // Starting from the last totals makes a kind without a report show no growth, hence 0 kbit/s.
    qint64 audio = _lastAudioBytesReceived;
    qint64 video = _lastVideoBytesReceived;
    for (const QVariantMap &report : reports) {
        const std::optional<double> bytes = byteCount(report);
        if (!bytes)
            continue;
        const QString kind = kindOf(report);
        if (kind == QLatin1String("audio"))
            audio = qint64(std::llround(*bytes));
        else if (kind == QLatin1String("video"))
            video = qint64(std::llround(*bytes));
    }
    if (_lastStatsAt) {
        const double seconds = double(_lastStatsAt->msecsTo(now)) / 1000;
        // With no time passed, or a clock set back, the old rates stay, which also avoids dividing
        // by zero. The totals and the time still move on.
        if (seconds > 0) {
            _audioKbps = kbps(audio, _lastAudioBytesReceived, seconds);
            _videoKbps = kbps(video, _lastVideoBytesReceived, seconds);
        }
    }
    _lastAudioBytesReceived = audio;
    _lastVideoBytesReceived = video;
    _lastStatsAt = now;
}
