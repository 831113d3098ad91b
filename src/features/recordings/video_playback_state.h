#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QAudioOutput;
class QMediaPlayer;

/**
 * The player of one recording's playback page: made when the page gives its file, it opens the file and, once
 * opened, plays it into the page's video output and the sound device. A file that cannot be opened leaves it
 * unopened (the page keeps its spinner). The player goes with this object, that is with the page. Declared
 * inline: `VideoPlaybackState { path: ...; videoOutput: output }`. UI thread.
 */
class VideoPlaybackState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    explicit VideoPlaybackState(QObject *parent = nullptr);
    ~VideoPlaybackState() override;

    const QString &path() const { return _path; }
    /// The first file given is the page's; the player is made and starts opening it.
    void setPath(const QString &path);
    QObject *videoOutput() const { return _videoOutput; }
    void setVideoOutput(QObject *output);
    bool opened() const { return _opened; }
    bool playing() const;
    QMediaPlayer *player() const { return _player; }

    /// Pauses while playing, else plays.
    Q_INVOKABLE void togglePlay();

    /// How many players of recordings exist in this process (the library opens one only for a page).
    static int livePlayers() { return _livePlayers; }

Q_SIGNALS:
    void pathChanged();
    void videoOutputChanged();
    void openedChanged();
    void playingChanged();

private:
    void open();
    void followStatus();

    QString _path;
    QPointer<QObject> _videoOutput;
    QMediaPlayer *_player = nullptr;
    QAudioOutput *_audio = nullptr;
    bool _opened = false;
    static inline int _livePlayers = 0;
};
