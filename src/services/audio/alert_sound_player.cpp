#include "services/audio/alert_sound_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include "services/audio/builtin_sound_files.h"

AlertSoundPlayer::AlertSoundPlayer(QObject *parent)
    : QObject(parent)
{
    // Qt 6.4 picks its multimedia backend at the first use; the FFmpeg one crashes without a sound device.
    if (qgetenv("QT_MEDIA_BACKEND") != "gstreamer")
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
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
