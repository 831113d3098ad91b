#pragma once

#include <memory>

#include <QObject>
#include <QTimer>

/**
 * The sleep timers of the camera's two sounds, white noise and the lullaby: a command with "timerSeconds" starts its
 * sound's timer afresh, and the timer ends with `expired`, on which the camera stops that sound. Each sound's timer
 * belongs to that sound's commands alone; a sound that does not play, or a time of 0, leaves no timer.
 *
 * Lives on the UI thread, owned by the camera screen.
 */
class SoundSleepTimers : public QObject
{
    Q_OBJECT
public:
    enum class Sound { WhiteNoise, Lullaby };

    /// A longer time is cut to it (a QTimer holds at most about 24.8 days of milliseconds).
    static constexpr qint64 kMaxSeconds = 24LL * 24 * 3600;

    explicit SoundSleepTimers(QObject *parent = nullptr);

    /// The length of one of the timer's seconds; tests shorten it.
    void setSecondMs(int ms) { _secondMs = ms; }
    /// Replaces the sound's timer with one of `seconds`, or with none.
    void restart(Sound sound, bool playing, qint64 seconds);
    bool active(Sound sound) const;
    bool anyActive() const { return active(Sound::WhiteNoise) || active(Sound::Lullaby); }
    /// The screen closes: no sound is stopped later.
    void stopAll();

Q_SIGNALS:
    void expired(SoundSleepTimers::Sound sound);

private:
    std::unique_ptr<QTimer> &_timer(Sound sound) { return sound == Sound::Lullaby ? _lullaby : _whiteNoise; }

    int _secondMs = 1'000;
    std::unique_ptr<QTimer> _whiteNoise;
    std::unique_ptr<QTimer> _lullaby;
};
