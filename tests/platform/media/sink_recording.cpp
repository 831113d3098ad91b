#include "sink_recording.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kRate = 48000;
constexpr int kSamplesPerWindow = kRate / 1000 * SinkRecording::kWindowMs;

bool pactl(const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

bool SinkRecording::serverIsUp()
{
    return pactl({QStringLiteral("info")});
}

SinkRecording::SinkRecording(const QString &name, const QElapsedTimer &clock, Sink sink)
    : _name(name)
    , _clock(clock)
{
    if (sink == Sink::New && !pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name},
               &_moduleId)) {
        _error = QStringLiteral("the null sink %1 could not be made").arg(name);
        return;
    }
    _recorder.start(QStringLiteral("parec"),
                    {QStringLiteral("--device=") + name + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                     QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
    if (!_recorder.waitForStarted(10000))
        _error = QStringLiteral("parec did not start: ") + _recorder.errorString();
}

SinkRecording::~SinkRecording()
{
    _recorder.kill();
    _recorder.waitForFinished(5000);
    if (!_moduleId.isEmpty())
        pactl({QStringLiteral("unload-module"), _moduleId});
}

void SinkRecording::collect()
{
    const QByteArray bytes = _recorder.readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    if (_firstWindowMs < 0) // the monitor runs on its own; what it has delivered ends now
        _firstWindowMs = _clock.elapsed() - qint64(bytes.size() / 2) * 1000 / kRate;
    addSamples(bytes);
}

void SinkRecording::addSamples(const QByteArray &bytes)
{
    _pending += bytes;
    const qsizetype whole = _pending.size() / 2;
    for (qsizetype i = 0; i < whole; ++i) {
        qint16 sample;
        std::memcpy(&sample, _pending.constData() + i * 2, 2);
        const double value = sample / 32768.0;
        _sumOfSquares += value * value;
        if (++_windowSamples == kSamplesPerWindow) {
            const double rms = std::sqrt(_sumOfSquares / kSamplesPerWindow);
            _levels << (rms > 0 ? 20 * std::log10(rms) : -150.0);
            _sumOfSquares = 0;
            _windowSamples = 0;
        }
    }
    _pending.remove(0, whole * 2);
}

qint64 SinkRecording::windowTime(qsizetype index) const
{
    return _firstWindowMs < 0 ? -1 : _firstWindowMs + index * kWindowMs;
}

qsizetype SinkRecording::firstLouderThan(double dbfs, qint64 fromMs) const
{
    for (qsizetype i = 0; i < _levels.size(); ++i) {
        if (windowTime(i) >= fromMs && _levels.at(i) > dbfs)
            return i;
    }
    return -1;
}

double SinkRecording::loudShare(double dbfs, qint64 fromMs, qint64 toMs) const
{
    int windows = 0;
    int loud = 0;
    for (qsizetype i = 0; i < _levels.size(); ++i) {
        if (windowTime(i) < fromMs || windowTime(i) >= toMs)
            continue;
        ++windows;
        if (_levels.at(i) > dbfs)
            ++loud;
    }
    return windows ? double(loud) / windows : 0.0;
}

int SinkRecording::loudRuns(double dbfs, qint64 quietMs) const
{
    int runs = 0;
    qint64 lastLoudMs = -1;
    for (qsizetype i = 0; i < _levels.size(); ++i) {
        if (_levels.at(i) <= dbfs)
            continue;
        const qint64 at = windowTime(i);
        if (lastLoudMs < 0 || at - lastLoudMs > quietMs)
            ++runs;
        lastLoudMs = at;
    }
    return runs;
}

double SinkRecording::loudest(qint64 fromMs, qint64 toMs) const
{
    double level = -150.0;
    for (qsizetype i = 0; i < _levels.size(); ++i) {
        if (windowTime(i) >= fromMs && windowTime(i) < toMs)
            level = std::max(level, _levels.at(i));
    }
    return level;
}
