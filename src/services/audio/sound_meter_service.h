#pragma once

#include <QObject>
#include <QTimer>

/**
 * The microphone's sound level as a stream of values in 0..1 (`levels`).
 *
 * The capture pipeline's `level` element measures the microphone; its owner hands each RMS reading, in dBFS, to
 * submitRmsDbfs(). The service maps it linearly from -60 dBFS (0) to 0 dBFS (1) and emits it. When capture stops
 * (captureStopped(), or no reading for a while) the service emits one 0, so listeners never keep a stale loud
 * level; with no capture at all it emits nothing and listeners keep their starting 0.
 *
 * Lives on the UI thread: a producer on a GStreamer thread must post its readings here (queued).
 */
class SoundMeterService : public QObject
{
    Q_OBJECT

public:
    static constexpr double kSilenceDbfs = -60.0;
    static constexpr int kDefaultStaleAfterMs = 1000;

    /// `staleAfterMs`: how long without a reading before the level falls to 0 (the engine reads every 100 ms).
    explicit SoundMeterService(QObject *parent = nullptr, int staleAfterMs = kDefaultStaleAfterMs);

    /// -60 dBFS and below (and NaN) give 0, 0 dBFS and above give 1, linear in between.
    static double levelForRmsDbfs(double rmsDbfs);

    /// The last level emitted (0 before the first one).
    double lastLevel() const { return _lastLevel; }

public Q_SLOTS:
    void submitRmsDbfs(double rmsDbfs);
    void captureStopped();

Q_SIGNALS:
    void levels(double level);

private:
    void _emitLevel(double level);

    QTimer _staleTimer;
    double _lastLevel = 0.0;
};
