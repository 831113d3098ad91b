/*
 * Plays one recording: the first non-empty path creates the player and its audio output and sets
 * the source, and followStatus starts playback once the media has loaded. The video output may
 * come before or after the path, as both open and setVideoOutput hand it to the player. Until a
 * path is given there is no player, and the methods that use it check for that.
 */
#include "features/recordings/video_playback_state.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include "features/features_log.h"
#include "services/audio/media_backend.h"

VideoPlaybackState::VideoPlaybackState(QObject *parent)
    : QObject(parent)
{
}

VideoPlaybackState::~VideoPlaybackState()
{
    if (!_player)
        return;
    // Disconnected first, so that stopping does not send playingChanged from an object being
    // destroyed. The player is deleted here, ahead of the audio output it uses, which goes later
    // as a child of this object.
    _player->disconnect(this);
    _player->stop();
    delete _player;
    --_livePlayers;
}

void VideoPlaybackState::setPath(const QString &path)
{
    // Only the first non-empty path counts; later ones are ignored, so open runs once and no
    // second player is made.
    if (path == _path || !_path.isEmpty() || path.isEmpty())
        return;
    _path = path;
    Q_EMIT pathChanged();
    open();
}

void VideoPlaybackState::setVideoOutput(QObject *output)
{
    if (output == _videoOutput)
        return;
    _videoOutput = output;
    if (_player)
        _player->setVideoOutput(output);
    Q_EMIT videoOutputChanged();
}

bool VideoPlaybackState::playing() const
{
    return _player && _player->playbackState() == QMediaPlayer::PlayingState;
}

void VideoPlaybackState::open()
{
    requireGStreamerMediaBackend();
    _audio = new QAudioOutput(this);
    _player = new QMediaPlayer(this);
    ++_livePlayers;
    _player->setObjectName(QStringLiteral("recordingPlayer"));
    _player->setAudioOutput(_audio);
    if (_videoOutput)
        _player->setVideoOutput(_videoOutput);
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, &VideoPlaybackState::followStatus);
    connect(_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlaybackState::playingChanged);
    connect(_player, &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString &message) {
        qCWarning(lcFeatures).noquote() << "Velmora recording playback failed:" << message;
    });
    // Set last, so the outputs and the status and error connections are in place before loading
    // begins.
    _player->setSource(QUrl::fromLocalFile(_path));
}

void VideoPlaybackState::followStatus()
{
    const QMediaPlayer::MediaStatus status = _player->mediaStatus();
    const bool loaded = status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia
        || status == QMediaPlayer::BufferedMedia;
    // The status can reach a loaded value again later; _opened keeps that from restarting a
    // recording the user has paused.
    if (_opened || !loaded)
        return;
    _opened = true;
    Q_EMIT openedChanged();
    _player->play();
}

void VideoPlaybackState::togglePlay()
{
    if (!_player)
        return;
    if (playing())
        _player->pause();
    else
        _player->play();
}
