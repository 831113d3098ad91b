#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>

/**
 * A null sink of the test's sound server and a recording of its monitor: what a program playing into that sink
 * (PULSE_SINK=name()) actually played, as one RMS level per 10 ms, on the test's own clock.
 */
class SinkRecording
{
public:
    static constexpr int kWindowMs = 10;

    /// True when a sound server answers (scripts/test.sh starts one for the suite).
    static bool serverIsUp();

    /// `Existing`: the sound server's own sink of that name (its default one, say), recorded as it is.
    enum class Sink { New, Existing };

    SinkRecording(const QString &name, const QElapsedTimer &clock, Sink sink = Sink::New);
    ~SinkRecording();
    SinkRecording(const SinkRecording &) = delete;
    SinkRecording &operator=(const SinkRecording &) = delete;

    /// False when the sink could not be made or its monitor not recorded; error() says why.
    bool isRecording() const { return _error.isEmpty(); }
    QString error() const { return _error; }
    QString name() const { return _name; }

    /// Reads what the monitor has delivered so far.
    void collect();
    /// The level (dBFS) of each 10 ms window recorded so far.
    const QList<double> &levels() const { return _levels; }
    /// When (on the test's clock, ms) the window at `index` was played; -1 before any sound arrived.
    qint64 windowTime(qsizetype index) const;
    /// The first window, at or after `fromMs`, louder than `dbfs`; -1 when none is.
    qsizetype firstLouderThan(double dbfs, qint64 fromMs) const;
    /// The share (0..1) of the windows played in [fromMs, toMs) that are louder than `dbfs`.
    double loudShare(double dbfs, qint64 fromMs, qint64 toMs) const;
    /// How many separate sounds louder than `dbfs` were played: runs of loud windows with at least `quietMs` of
    /// quieter ones between them.
    int loudRuns(double dbfs, qint64 quietMs) const;
    /// The loudest window played in [fromMs, toMs).
    double loudest(qint64 fromMs, qint64 toMs) const;

private:
    void addSamples(const QByteArray &bytes);

    QString _name;
    const QElapsedTimer &_clock;
    QString _moduleId;
    QProcess _recorder;
    QString _error;
    QByteArray _pending;
    QList<double> _levels;
    double _sumOfSquares = 0;
    int _windowSamples = 0;
    qint64 _firstWindowMs = -1;
};
