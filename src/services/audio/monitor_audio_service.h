#pragma once

#include <optional>

#include <QFuture>
#include <QObject>
#include <QUrl>

#include "models/lullaby_track.h"
#include "services/audio/looping_audio_player.h"

/**
 * The camera's soothing sounds: white noise and one lullaby at a time, each on its own looping player, so both
 * can play together. The camera screen owns one instance (auto-play at session start, the viewers' audio
 * commands, the playing flags of its status); the settings screen owns another for previews.
 *
 * Every operation returns a future that finishes once the operation is complete (a start includes its second
 * volume setting 120 ms after playing); a sound that cannot be played fails the future with AudioPlaybackError
 * and leaves the other player as it was. Volumes are limited to 0..1 and kept across stops, as is the current
 * track. UI thread only.
 */
class MonitorAudioService : public QObject
{
    Q_OBJECT

public:
    static constexpr double kDefaultVolume = 0.65;
    static inline const QString kWhiteNoisePlayerId = QStringLiteral("tavrin_white_noise");
    static inline const QString kLullabyPlayerId = QStringLiteral("tavrin_lullaby");
    static inline const QString kWhiteNoiseAsset = QStringLiteral("audio/white_noise.wav");

    explicit MonitorAudioService(QObject *parent = nullptr);

    /// What to play for a built-in sound's asset path (empty when there is no such sound).
    static QUrl assetUrl(const QString &assetPath);
    /// A built-in track's asset, or an imported track's file.
    static QUrl sourceUrl(const LullabyTrack &track);

    bool whiteNoisePlaying() const { return _whiteNoise.isPlaying(); }
    bool lullabyPlaying() const { return _lullaby.isPlaying(); }
    double whiteNoiseVolume() const { return _whiteNoiseVolume; }
    double lullabyVolume() const { return _lullabyVolume; }
    const std::optional<LullabyTrack> &currentTrack() const { return _currentTrack; }

    /// Without a volume, the last white-noise volume (0.65 at first).
    QFuture<void> playWhiteNoise(std::optional<double> volume = std::nullopt);
    QFuture<void> toggleWhiteNoise(std::optional<double> volume = std::nullopt);
    QFuture<void> stopWhiteNoise();
    /// Without a track, the default track.
    QFuture<void> playLullaby(const std::optional<LullabyTrack> &track, double volume);
    QFuture<void> toggleLullaby(const std::optional<LullabyTrack> &track, double volume);
    QFuture<void> stopLullaby();
    /// A playing lullaby starts again from its beginning at the new volume; a stopped one stays stopped.
    QFuture<void> setLullabyVolume(double volume);
    /// "white_noise" toggles white noise, "lullaby" toggles the default track (whatever track was selected),
    /// "stop_audio" stops both; any other command does nothing.
    QFuture<void> applyCommand(const QString &command, double volume);
    QFuture<void> stopAll();
    /// Releases both players; later play operations fail.
    QFuture<void> dispose();

private:
    void _ensureConfigured();

    LoopingAudioPlayer _whiteNoise;
    LoopingAudioPlayer _lullaby;
    bool _configured = false;
    double _whiteNoiseVolume = kDefaultVolume;
    double _lullabyVolume = kDefaultVolume;
    std::optional<LullabyTrack> _currentTrack;
};
