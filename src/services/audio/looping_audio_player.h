#pragma once

#include <memory>

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QUrl>

class QAudioOutput;
class QMediaPlayer;

/**
 * One looping sound over QMediaPlayer and QAudioOutput (Qt's GStreamer backend; it plays silently when the computer
 * has no sound device). start() restarts the sound from its beginning: stop, loop, volume, play, and once the source
 * has loaded, the volume once more after a short wait, because the backend may apply a volume set before the
 * pipeline runs only partly.
 *
 * A start that a later start or stop replaces finishes quietly without touching the player again. The QMediaPlayer
 * and its QAudioOutput are made by the first start; after a failed start the QMediaPlayer is replaced by a new one
 * (same objectName), so nothing of the failure lingers. A player still loading its source is never stopped, given a
 * new source or deleted (Qt 6.4's GStreamer player can deadlock then): it is muted and set aside, and goes once it
 * has loaded or failed; the next start makes a new one. UI thread only.
 */
class LoopingAudioPlayer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSecondVolumeDelayMs = 120;
    static constexpr int kLoadTimeoutMs = 10'000;

    /// `playerId` names the player (its QMediaPlayer's objectName), made by the first start.
    explicit LoopingAudioPlayer(const QString &playerId, QObject *parent = nullptr);

    bool isPlaying() const;
    bool isReleased() const { return _released; }

    /// Fails with AudioPlaybackError when the source cannot be played; the player is then stopped.
    QFuture<void> start(const QUrl &source, double volume);
    void stop();
    void setVolume(double volume);
    /// Stops and frees the player; every later start fails.
    void release();

private:
    void _newPlayer();
    void _renewPlayer();
    bool _setAsideIfLoading();
    void _settleStart(
        quint64 generation, double volume, const QString &error, const std::shared_ptr<QPromise<void>> &promise);

    QString _playerId;
    QMediaPlayer *_player = nullptr;
    QAudioOutput *_output = nullptr;
    quint64 _generation = 0;
    bool _released = false;
};
