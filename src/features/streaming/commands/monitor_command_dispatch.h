#pragma once

#include <functional>
#include <optional>

#include <QFuture>
#include <QObject>
#include <QString>

#include "features/streaming/commands/last_monitor_command.h"
#include "features/streaming/commands/sound_sleep_timers.h"
#include "models/json_support.h"

class AppState;
class MonitorAudioService;
class OnlineVideoPlayback;
class StationImageSettings;
class StationLights;

/**
 * The monitor commands of viewers and of the camera's own controls: each goes to the unit it is for (the lights,
 * the camera switch, the online video, the image settings, the sounds and their sleep timers), then an event says
 * what the camera does now and a status follows. A sound's choice and volume are stored before it plays. An option
 * of another type than its command expects ends the command unapplied and unreported; a sound that fails is
 * reported to the user and as an event. The last command finished is what the status names.
 *
 * Lives on the UI thread, owned by the camera screen, which says how events and statuses are sent and how the
 * camera is switched. Nothing continues after the screen has closed.
 */
class MonitorCommandDispatch : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        std::function<bool()> open; ///< the screen is still open
        AppState &appState; ///< the stored sound choice and volume
        MonitorAudioService &audio;
        StationLights &lights;
        OnlineVideoPlayback &onlineVideo;
        StationImageSettings &imageSettings;
        std::function<bool()> selfieMode;
        /// Finishes when the switch has ended, whatever its outcome.
        std::function<QFuture<void>(const std::optional<QString> &deviceId)> switchCamera;
        /// Finishes once the event is delivered or dropped; never fails.
        std::function<QFuture<void>(const QString &type, const Json &data)> logEvent;
        std::function<void(bool refreshBattery)> sendStatus;
        std::function<void(const QString &error)> audioFailed; ///< tells the user why a sound did not play
        std::function<void(const QString &error)> storeFailed; ///< a sound's choice or volume could not be stored
    };

    explicit MonitorCommandDispatch(Context context, QObject *parent = nullptr);

    /// Applies one command; finishes after its event and status, or once it has ended early or failed.
    QFuture<void> apply(const QString &name, const Json &options);

    /// The last command finished, as the status names it.
    const QString &lastCommand() const { return _lastCommand.name(); }
    /// The length of one of a sleep timer's seconds; tests shorten it.
    void setSleepTimerSecondMs(int ms) { _sleepTimers.setSecondMs(ms); }
    bool sleepTimerActive(SoundSleepTimers::Sound sound) const { return _sleepTimers.active(sound); }
    bool anySleepTimerActive() const { return _sleepTimers.anyActive(); }
    /// The screen closes: no sound is stopped later.
    void stop() { _sleepTimers.stopAll(); }

Q_SIGNALS:
    /// A value the view shows may have changed.
    void changed();

private:
    /// `order`: the command's place among the commands received (see LastMonitorCommand).
    QFuture<void> _applyAudioCommand(
        const QString &name, const Json &options, std::optional<double> volume, quint64 order);
    void _failAudioCommand(const QString &name, const Json &options, const QString &error);
    QFuture<void> _finish(const QString &name, const Json &options, const QString &marker, quint64 order);
    /// A sleep timer has run out: its sound stops, and viewers learn of it.
    void _sleepTimerExpired(SoundSleepTimers::Sound sound);

    Context _context;
    LastMonitorCommand _lastCommand;
    SoundSleepTimers _sleepTimers;
};
