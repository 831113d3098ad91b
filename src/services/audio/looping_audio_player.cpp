#include "services/audio/looping_audio_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPromise>
#include <QTimer>

#include <utility>

#include "services/audio/audio_playback_error.h"
#include "services/audio/media_backend.h"
#include "services/services_log.h"

namespace {

QFuture<void> failedFuture(const QString &message)
{
    QPromise<void> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(AudioPlaybackError(message)));
    promise.finish();
    return promise.future();
}

// Qt 6.4's GStreamer player deadlocks when it is stopped, given a new source or deleted while its decoder is being
// set up: stop()'s seek holds the pipeline's state lock on the UI thread and waits for the decoder's streaming
// thread, which waits for that lock in the player's own pad-added handler. So a player that is still loading is
// left to finish, muted, and then stopped and deleted; `limitMs` bounds the wait for one that never finishes.
void setAsideUntilLoaded(QMediaPlayer *player, QAudioOutput *output, int limitMs)
{
    output->setMuted(true);
    output->setParent(player); // goes with the player
    player->setObjectName(QString());
    player->setParent(nullptr);
    const auto end = [player] {
        player->stop();
        player->deleteLater();
    };
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [end](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::LoadingMedia)
            end();
    });
    QTimer::singleShot(limitMs, player, end);
}

bool isLoaded(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia
        || status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::StalledMedia;
}

} // namespace

LoopingAudioPlayer::LoopingAudioPlayer(const QString &playerId, QObject *parent)
    : QObject(parent)
    , _playerId(playerId)
{
    requireGStreamerMediaBackend();
}

void LoopingAudioPlayer::_newPlayer()
{
    // The first audio output brings up Qt's GStreamer media backend, whose device monitor loads every audio and
    // video device plugin (JACK with its database library, ALSA, PulseAudio, OpenAL, V4L2, Vulkan) and keeps them
    // with their threads: about 10 MB of a camera that never plays a sound. So the output comes with the first sound.
    if (!_output) {
        _output = new QAudioOutput(this);
        _output->setObjectName(_playerId);
    }
    _player = new QMediaPlayer(this);
    _player->setObjectName(_playerId);
    _player->setAudioOutput(_output);
}

bool LoopingAudioPlayer::_setAsideIfLoading()
{
    if (!_player || _player->mediaStatus() != QMediaPlayer::LoadingMedia)
        return false;
    setAsideUntilLoaded(std::exchange(_player, nullptr), std::exchange(_output, nullptr), kLoadTimeoutMs);
    return true;
}

void LoopingAudioPlayer::_renewPlayer()
{
    if (_setAsideIfLoading()) {
        _newPlayer();
        return;
    }
    // A failed pipeline can still deliver errors after a new source is set, which would fail the next start; a
    // fresh player carries nothing over. The old one may be inside its own signal, so it goes later.
    QMediaPlayer *old = _player;
    old->stop();
    old->setAudioOutput(nullptr);
    old->setObjectName(QString());
    old->setParent(nullptr);
    old->deleteLater();
    _newPlayer();
}

bool LoopingAudioPlayer::isPlaying() const
{
    return _player && _player->playbackState() == QMediaPlayer::PlayingState;
}

QFuture<void> LoopingAudioPlayer::start(const QUrl &source, double volume)
{
    if (_released)
        return failedFuture(QStringLiteral("The audio player was released"));
    _setAsideIfLoading();
    if (!_player)
        _newPlayer();
    const quint64 generation = ++_generation;
    _player->stop();
    _player->setLoops(QMediaPlayer::Infinite);
    _output->setVolume(float(volume));
    // Clearing the source first makes every start load afresh, so a source that failed before is tried again and
    // a sound always begins at its start.
    _player->setSource(QUrl());

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *waiting = new QObject(this); // owns the connections of this one start
    auto settle = [this, generation, volume, promise, waiting](const QString &error) {
        if (waiting->property("settled").toBool())
            return;
        waiting->setProperty("settled", true);
        waiting->deleteLater();
        _settleStart(generation, volume, error, promise);
    };
    connect(_player, &QMediaPlayer::errorOccurred, waiting, [settle](QMediaPlayer::Error, const QString &text) {
        settle(text.isEmpty() ? QStringLiteral("The sound cannot be played") : text);
    });
    // This player, not whichever is current when it answers: a stop may have set it aside meanwhile.
    QMediaPlayer *player = _player;
    connect(player, &QMediaPlayer::mediaStatusChanged, waiting, [player, settle](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            settle(
                player->errorString().isEmpty() ? QStringLiteral("The sound cannot be played") : player->errorString());
        else if (isLoaded(status) && player->error() == QMediaPlayer::NoError)
            settle(QString());
    });
    QTimer::singleShot(kLoadTimeoutMs, waiting, [settle] { settle(QStringLiteral("The sound did not load in time")); });

    _player->setSource(source);
    _player->play();
    if (_player->error() != QMediaPlayer::NoError)
        settle(_player->errorString());
    else if (isLoaded(_player->mediaStatus()))
        settle(QString());
    return promise->future();
}

void LoopingAudioPlayer::_settleStart(
    quint64 generation, double volume, const QString &error, const std::shared_ptr<QPromise<void>> &promise)
{
    if (generation != _generation || !_player) {
        // Replaced by a later start or a stop, which now owns the player.
        promise->finish();
        return;
    }
    if (!error.isEmpty()) {
        qCWarning(lcServices) << "Sound" << _player->objectName() << "failed:" << error;
        _renewPlayer();
        promise->setException(std::make_exception_ptr(AudioPlaybackError(error)));
        promise->finish();
        return;
    }
    QTimer::singleShot(kSecondVolumeDelayMs, this, [this, generation, volume, promise] {
        if (generation == _generation && _output)
            _output->setVolume(float(volume));
        promise->finish();
    });
}

void LoopingAudioPlayer::stop()
{
    ++_generation;
    if (!_setAsideIfLoading() && _player)
        _player->stop();
}

void LoopingAudioPlayer::setVolume(double volume)
{
    if (_output)
        _output->setVolume(float(volume));
}

void LoopingAudioPlayer::release()
{
    ++_generation;
    _released = true;
    _setAsideIfLoading();
    if (_player)
        _player->stop();
    delete _player;
    delete _output;
    _player = nullptr;
    _output = nullptr;
}
