#include "services/audio/alert_sound_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include "services/audio/builtin_sound_files.h"
#include "services/audio/media_backend.h"

AlertSoundPlayer::AlertSoundPlayer(QObject *parent)
    : QObject(parent)
{
    requireGStreamerMediaBackend();
    _output = new QAudioOutput(this);
    _player = new QMediaPlayer(this);
    _player->setObjectName(QStringLiteral("viewerAlertSound"));
    _player->setAudioOutput(_output);
    _player->setLoops(1);
    _player->setSource(BuiltinSoundFiles::urlFor(QStringLiteral("audio/alert_tone.wav")));
}

void AlertSoundPlayer::play()
{
    if (_player->playbackState() != QMediaPlayer::StoppedState)
        _player->setPosition(0);
    _player->play();
}

bool AlertSoundPlayer::isPlaying() const
{
    return _player->playbackState() == QMediaPlayer::PlayingState;
}
