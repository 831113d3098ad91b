#include "services/audio/alert_sound_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include "services/audio/builtin_sound_files.h"
#include "services/audio/media_backend.h"

AlertSoundPlayer::AlertSoundPlayer(QObject *parent)
    : QObject(parent)
{
    requireGStreamerMediaBackend();
}

// Qt 6.4's GStreamer player, rewound after its end of media, now and then plays nothing at its next play()
// (measured: one alert in three or four missing on the sound server). So each alert has a player of its own, which
// always starts from the beginning of a fresh pipeline.
void AlertSoundPlayer::play()
{
    if (_player)
        _retire(_player);
    auto *output = new QAudioOutput(this);
    _player = new QMediaPlayer(this);
    _player->setObjectName(QStringLiteral("viewerAlertSound"));
    output->setParent(_player);
    _player->setAudioOutput(output);
    _player->setLoops(1);
    _player->setSource(BuiltinSoundFiles::urlFor(QStringLiteral("audio/alert_tone.wav")));
    _player->play();
}

bool AlertSoundPlayer::isPlaying() const
{
    return _player && _player->playbackState() == QMediaPlayer::PlayingState;
}

// The last alert's player goes quiet at once and is deleted once it has loaded or ended: the player deadlocks when
// stopped or deleted while its decoder is being set up.
void AlertSoundPlayer::_retire(QMediaPlayer *player)
{
    player->audioOutput()->setMuted(true);
    const auto settled = [](QMediaPlayer::MediaStatus status) {
        return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::EndOfMedia
            || status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::NoMedia
            || status == QMediaPlayer::BufferedMedia;
    };
    if (settled(player->mediaStatus())) {
        player->deleteLater();
        return;
    }
    connect(player, &QMediaPlayer::mediaStatusChanged, player, [player, settled](QMediaPlayer::MediaStatus status) {
        if (settled(status))
            player->deleteLater();
    });
}
