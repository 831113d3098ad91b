/*
 * Takes one named command at a time, hands it to the lights, camera, video, image settings or
 * sounds, and ends a completed one in `_finish`, which records its name, logs an event and then
 * sends a status. Sounds take a longer path: their choice is stored, the audio service is called,
 * and once its future settles the sleep timer is set. Since that wait can be long, the
 * continuations ask again whether the screen is open. Failed sounds leave through
 * `_failAudioCommand` and do not reach `_finish`.
 */
#include "features/streaming/commands/monitor_command_dispatch.h"

#include <algorithm>
#include <memory>

#include <QPromise>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/store_write.h"
#include "features/streaming/capture/station_lights.h"
#include "features/streaming/commands/online_video_playback.h"
#include "features/streaming/settings/station_image_settings.h"
#include "platform/future_callbacks.h"
#include "services/audio/monitor_audio_service.h"

namespace {

const QString kLullabyPrefix = QStringLiteral("lullaby:");
const QString kPlayVideoBlocked = QStringLiteral("play_video_blocked_not_selfie");

/// Runs `next` once `first` has settled, either way, and finishes when the future of `next` has.
QFuture<void> chain(const QFuture<void> &first, QObject *context, std::function<QFuture<void>()> next)
{
    // The exception of either future is dropped and becomes a plain finish, so whoever waits on
    // the returned future learns when the work ended but not whether it succeeded.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto relay = [promise, context](const QFuture<void> &second) {
        whenSettled(
            second, context, [promise] { promise->finish(); }, [promise](std::exception_ptr) { promise->finish(); });
    };
    whenSettled(
        first, context, [relay, next] { relay(next()); }, [relay, next](std::exception_ptr) { relay(next()); });
    return promise->future();
}

} // namespace

MonitorCommandDispatch::MonitorCommandDispatch(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
    connect(&_sleepTimers, &SoundSleepTimers::expired, this, &MonitorCommandDispatch::_sleepTimerExpired);
}

// Commands that act at once fall through to the `_finish` at the end. The camera switch,
// `stop_video` and the sounds return their own future instead, because their finish comes in a
// continuation.
QFuture<void> MonitorCommandDispatch::apply(const QString &name, const Json &received)
{
    if (!_context.open())
        return QtFuture::makeReadyFuture();
    // The place is taken on arrival, before anything can wait. A command that ends early leaves a
    // gap in the numbers, which does no harm because they are only compared.
    const quint64 order = _lastCommand.received();
    // Options that are not an object, such as null or an array, count as no options, so the
    // defaults below apply.
    const Json options = received.is_object() ? received : Json::object();
    StationLights &lights = _context.lights;
    QString marker;
    try {
        if (name == QLatin1String("night_mode")) {
            lights.toggleNightMode();
        } else if (name == QLatin1String("night_light")) {
            lights.applyNightLight(options);
        } else if (name == QLatin1String("night_light_off")) {
            lights.turnOffNightLight();
        } else if (name == QLatin1String("light")) {
            lights.toggleLight();
        } else if (name == QLatin1String("screen_blackout")) {
            // Without `enabled` the command toggles: a blackout that is on goes off, and one that
            // is off goes on.
            lights.setScreenBlackout(JsonRead::boolean(options, "enabled").value_or(!lights.screenBlackout()));
        } else if (name == QLatin1String("switch_camera")) {
            const QString deviceId = JsonRead::textForm(options, "deviceId").value_or(QString());
            return chain(_context.switchCamera(deviceId.isEmpty() ? std::nullopt : std::optional<QString>(deviceId)),
                this, [this, name, options, order] { return _finish(name, options, QString(), order); });
        } else if (name == QLatin1String("play_video")) {
            // A blocked video still finishes with an event and a status. The marker replaces the
            // name only in what the status calls the last command; the event keeps `play_video`.
            if (!_context.onlineVideo.play(options, _context.selfieMode()))
                marker = kPlayVideoBlocked;
        } else if (name == QLatin1String("stop_video")) {
            _context.onlineVideo.stop();
            return chain(QtFuture::makeReadyFuture(), this,
                [this, name, options, order] { return _finish(name, options, QString(), order); });
        } else if (name == QLatin1String("stream_settings")) {
            _context.imageSettings.apply(options, true);
            Q_EMIT changed();
        } else {
            // Read first: a volume of another type ends the command before anything is stored or played.
            const std::optional<double> volume = JsonRead::number(options, "volume");
            return _applyAudioCommand(name, options, volume, order);
        }
    } catch (const JsonTypeError &) {
        // An option of another type than its command expects: the command is not applied, and nothing reports it.
        return QtFuture::makeReadyFuture();
    }
    return _finish(name, options, marker, order);
}

QFuture<void> MonitorCommandDispatch::_applyAudioCommand(
    const QString &name, const Json &options, std::optional<double> volume, quint64 order)
{
    // `lullaby:abc` selects the id `abc`, while plain `lullaby` keeps the stored choice.
    // `lullaby_volume` matches neither form, so it leaves the lullaby's sleep timer alone.
    const bool lullaby = name.startsWith(kLullabyPrefix) || name == QLatin1String("lullaby");
    const std::optional<QString> lullabyId
        = name.startsWith(kLullabyPrefix) ? std::optional<QString>(name.mid(kLullabyPrefix.size())) : std::nullopt;
    AppState &appState = _context.appState;
    MonitorAudioService &audio = _context.audio;

    QFuture<void> played;
    try {
        // The choice and volume asked for: stored before playing, and kept stored when the sound then fails. A
        // store that refuses them is said on the screen; the sound still plays as the viewer asked.
        BabyMonitorSettings stored = appState.monitorSettings();
        if (lullaby || name == QLatin1String("lullaby_volume")) {
            // A missing id or volume keeps its stored value, and a volume of 1.4 is stored as 1.0.
            // The local copy holds the new choice even if the save below is refused, which is how
            // the sound can still follow the request.
            stored = stored.copyWith({
                .selectedLullabyId = lullabyId.value_or(stored.selectedLullabyId()),
                .lullabyVolume = volume ? std::clamp(*volume, 0.0, 1.0) : stored.lullabyVolume(),
            });
            StoreWrite::run("the lullaby choice", [&] { appState.saveMonitorSettings(stored); }, _context.storeFailed);
        }
        if (name == QLatin1String("white_noise")) {
            const double level = volume.value_or(MonitorAudioService::kDefaultVolume);
            // `stop` wins over `forcePlay`. A sound that is already playing gets a play call and
            // not a toggle, so repeating the command with a new volume does not go through the
            // toggle. The lullaby below follows the same order.
            if (JsonRead::isTrue(options, "stop"))
                played = audio.stopWhiteNoise();
            else if (JsonRead::isTrue(options, "forcePlay") || audio.whiteNoisePlaying())
                played = audio.playWhiteNoise(level);
            else
                played = audio.toggleWhiteNoise(level);
        } else if (name == QLatin1String("lullaby_volume")) {
            played = audio.setLullabyVolume(volume.value_or(stored.lullabyVolume()));
        } else if (lullaby) {
            const LullabyTrack track = appState.selectedLullabyTrack(lullabyId.value_or(stored.selectedLullabyId()));
            const double level = volume.value_or(stored.lullabyVolume());
            if (JsonRead::isTrue(options, "stop"))
                played = audio.stopLullaby();
            else if (JsonRead::isTrue(options, "forcePlay") || audio.lullabyPlaying())
                played = audio.playLullaby(track, level);
            else
                played = audio.toggleLullaby(track, level);
        } else {
            // Names matched nowhere above end up here, with the stored lullaby volume as the
            // fallback level.
            played = audio.applyCommand(name, volume.value_or(stored.lullabyVolume()));
        }
    } catch (const std::exception &e) {
        // This catches what is thrown before a future exists; a failure while the sound is being
        // started arrives in the second callback of `whenSettled` below.
        _failAudioCommand(name, options, QString::fromUtf8(e.what()));
        return QtFuture::makeReadyFuture();
    }

    // The caller's future has to outlast two waits, first for the sound and then for the event and
    // status of `_finish`. Each early return below must therefore finish `done` itself, or the
    // caller would wait forever.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    auto relay = [this, done](const QFuture<void> &next) {
        whenSettled(
            next, this, [done] { done->finish(); }, [done](std::exception_ptr) { done->finish(); });
    };
    whenSettled(
        played, this,
        [this, name, options, lullaby, relay, done, order] {
            if (!_context.open()) {
                done->finish();
                return;
            }
            qint64 seconds = 0;
            try {
                // A timer of -5 becomes 0 and anything above 2,073,600 seconds (24 days) is cut to
                // that. A missing option also gives 0, so a sound command without `timerSeconds`
                // cancels the timer its sound had.
                if (const std::optional<double> timer = JsonRead::number(options, "timerSeconds"))
                    seconds = roundHalfAwayFromZero(std::clamp(*timer, 0.0, double(SoundSleepTimers::kMaxSeconds)));
            } catch (const JsonTypeError &e) {
                _failAudioCommand(name, options, e.message());
                done->finish();
                return;
            }
            // Each sound's timer belongs to that sound's commands alone.
            MonitorAudioService &audio = _context.audio;
            // Whether the sound plays is asked only now, after the command has settled, so a stop
            // command leaves no timer behind.
            if (name == QLatin1String("white_noise"))
                _sleepTimers.restart(SoundSleepTimers::Sound::WhiteNoise, audio.whiteNoisePlaying(), seconds);
            else if (lullaby)
                _sleepTimers.restart(SoundSleepTimers::Sound::Lullaby, audio.lullabyPlaying(), seconds);
            relay(_finish(name, options, QString(), order));
        },
        [this, name, options, done](std::exception_ptr error) {
            if (_context.open())
                _failAudioCommand(name, options, exceptionText(error));
            done->finish();
        });
    return done->future();
}

void MonitorCommandDispatch::_failAudioCommand(const QString &name, const Json &options, const QString &error)
{
    // Written in every build: a sound that does not play is what a parent notices first.
    qCWarning(lcFeatures).noquote() << "Velmora audio command failed:" << error;
    Json data = Json::object();
    // The event has the same type as that of a successful command; the `error` field tells them
    // apart. The last command's name stays as it was.
    data["command"] = name.toStdString();
    data["options"] = options;
    data["error"] = error.toStdString();
    _context.logEvent(QStringLiteral("monitor_command_applied"), data);
    _context.audioFailed(error);
    Q_EMIT changed();
}

void MonitorCommandDispatch::_sleepTimerExpired(SoundSleepTimers::Sound sound)
{
    MonitorAudioService &audio = _context.audio;
    // An expired timer is not a command: it logs no event and leaves the last command's name
    // unchanged. Viewers get a status even if stopping the sound failed.
    QFuture<void> stopped = sound == SoundSleepTimers::Sound::Lullaby ? audio.stopLullaby() : audio.stopWhiteNoise();
    auto report = [this] {
        if (!_context.open())
            return;
        Q_EMIT changed();
        _context.sendStatus(false);
    };
    whenSettled(stopped, this, report, [report](std::exception_ptr) { report(); });
}

QFuture<void> MonitorCommandDispatch::_finish(
    const QString &name, const Json &options, const QString &marker, quint64 order)
{
    if (!_context.open())
        return QtFuture::makeReadyFuture();
    // If command 1 is a sound still loading when light command 2 finishes, the later finish of 1
    // does not replace the name. Command 1 still gets its own event and status.
    _lastCommand.finished(order, marker.isEmpty() ? name : marker);
    const StationLights &lights = _context.lights;
    Json data = Json::object();
    data["command"] = name.toStdString();
    data["options"] = options;
    data["nightMode"] = lights.nightMode();
    data["lightOn"] = lights.lightOn();
    data["screenLightOn"] = lights.screenLightOn();
    data["screenBlackout"] = lights.screenBlackout();
    data["selfieMode"] = _context.selfieMode();
    data["whiteNoisePlaying"] = _context.audio.whiteNoisePlaying();
    data["lullabyPlaying"] = _context.audio.lullabyPlaying();
    data["streamVideoSettings"] = _context.imageSettings.settings().toJson();
    Q_EMIT changed();
    // The status waits until the event has settled, so it follows the event it belongs to.
    return chain(_context.logEvent(QStringLiteral("monitor_command_applied"), data), this, [this] {
        _context.sendStatus(true);
        return QtFuture::makeReadyFuture();
    });
}
