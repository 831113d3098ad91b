#pragma once

#include <QObject>

class QAudioOutput;
class QMediaPlayer;

/**
 * The viewer's alert sound: a short built-in tone played once per alert over QMediaPlayer's GStreamer backend, as
 * the camera's sounds are (it plays silently on a computer without a sound device). An alert while the tone still
 * sounds starts it again from its beginning. UI thread only.
 */
class AlertSoundPlayer : public QObject
{
    Q_OBJECT

public:
    explicit AlertSoundPlayer(QObject *parent = nullptr);

    void play();
    bool isPlaying() const;

private:
    void _retire(QMediaPlayer *player);

    QMediaPlayer *_player = nullptr; ///< the newest alert's
};
