/*
 * Two looping players do the work here, and these methods decide what each of them gets. A play
 * request first stores the limited volume (and, for the lullaby, the track), then works out the
 * source URL and starts the player, whose own future goes back to the caller. Stops act at once
 * and return a future that is already finished. The toggles and the lullaby's volume change ask
 * the player whether it is playing and choose their path from that, so no second playing flag has
 * to be kept in step.
 */
#include "services/audio/monitor_audio_service.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>

#include "services/audio/audio_playback_error.h"
#include "services/audio/builtin_sound_files.h"

namespace {

QFuture<void> doneFuture()
{
    return QtFuture::makeReadyFuture();
}

// A volume outside 0..1 is limited to it; one that is not a number keeps the volume there was.
double limitedVolume(double volume, double previous)
{
    // NaN has to be caught first: its comparisons are all false, so std::clamp would hand it back
    // unchanged. With 0.65 before, 1.4 gives 1.0, -0.2 gives 0.0 and NaN gives 0.65.
    return std::isnan(volume) ? previous : std::clamp(volume, 0.0, 1.0);
}

} // namespace

MonitorAudioService::MonitorAudioService(QObject *parent)
    : QObject(parent)
    , _whiteNoise(kWhiteNoisePlayerId, this)
    , _lullaby(kLullabyPlayerId, this)
{
}

QUrl MonitorAudioService::assetUrl(const QString &assetPath)
{
    return BuiltinSoundFiles::urlFor(assetPath);
}

QUrl MonitorAudioService::sourceUrl(const LullabyTrack &track)
{
    if (track.builtIn())
        return assetUrl(track.source());
    // A relative path is resolved against the current working directory, so the URL holds a full
    // path.
    return QUrl::fromLocalFile(QFileInfo(track.source()).absoluteFilePath());
}

void MonitorAudioService::_ensureConfigured()
{
    // Phone systems need an audio session that plays while the microphone records; a desktop has none, so the
    // settings both players receive here are empty.
    _configured = true;
}

QFuture<void> MonitorAudioService::playWhiteNoise(std::optional<double> volume)
{
    _ensureConfigured();
    // Without a volume the stored one serves as both request and fallback, so it stays as it was.
    _whiteNoiseVolume = limitedVolume(volume.value_or(_whiteNoiseVolume), _whiteNoiseVolume);
    return _whiteNoise.start(assetUrl(kWhiteNoiseAsset), _whiteNoiseVolume);
}

QFuture<void> MonitorAudioService::toggleWhiteNoise(std::optional<double> volume)
{
    // A call that stops the noise ignores `volume`; the stored one is not changed.
    if (whiteNoisePlaying())
        return stopWhiteNoise();
    return playWhiteNoise(volume);
}

QFuture<void> MonitorAudioService::stopWhiteNoise()
{
    _whiteNoise.stop();
    return doneFuture();
}

QFuture<void> MonitorAudioService::playLullaby(const std::optional<LullabyTrack> &track, double volume)
{
    _ensureConfigured();
    _lullabyVolume = limitedVolume(volume, _lullabyVolume);
    // `track` may refer to _currentTrack itself, as setLullabyVolume() passes it; value_or() makes
    // a copy before the assignment. Track and volume are stored before the checks below, so they
    // stay selected even when the play fails.
    _currentTrack = track.value_or(LullabyTrack::defaultTrack());
    const QUrl source = sourceUrl(*_currentTrack);
    // The previous lullaby is stopped too, or it would go on sounding while currentTrack() names
    // another one.
    if (source.isEmpty()) {
        _lullaby.stop();
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(
            AudioPlaybackError(QStringLiteral("There is no built-in sound %1").arg(_currentTrack->source()))));
    }
    if (!_currentTrack->builtIn() && !QFileInfo::exists(source.toLocalFile())) {
        // The platform would say only "Resource not found"; name the file instead.
        _lullaby.stop();
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(
            AudioPlaybackError(QStringLiteral("The lullaby file %1 does not exist").arg(source.toLocalFile()))));
    }
    return _lullaby.start(source, _lullabyVolume);
}

QFuture<void> MonitorAudioService::toggleLullaby(const std::optional<LullabyTrack> &track, double volume)
{
    if (lullabyPlaying())
        return stopLullaby();
    return playLullaby(track, volume);
}

QFuture<void> MonitorAudioService::stopLullaby()
{
    _lullaby.stop();
    return doneFuture();
}

QFuture<void> MonitorAudioService::setLullabyVolume(double volume)
{
    _ensureConfigured();
    _lullabyVolume = limitedVolume(volume, _lullabyVolume);
    if (lullabyPlaying())
        return playLullaby(_currentTrack, _lullabyVolume);
    // The player is told even when it is not playing; the stored value is what a later setting
    // starts from.
    _lullaby.setVolume(_lullabyVolume);
    return doneFuture();
}

QFuture<void> MonitorAudioService::applyCommand(const QString &command, double volume)
{
    // The volume counts when a toggle starts its sound; a toggle that stops, and "stop_audio",
    // leave the stored volumes alone.
    if (command == QLatin1String("white_noise"))
        return toggleWhiteNoise(volume);
    if (command == QLatin1String("lullaby"))
        return toggleLullaby(std::nullopt, volume);
    if (command == QLatin1String("stop_audio"))
        return stopAll();
    return doneFuture();
}

QFuture<void> MonitorAudioService::stopAll()
{
    _whiteNoise.stop();
    _lullaby.stop();
    return doneFuture();
}

QFuture<void> MonitorAudioService::dispose()
{
    _whiteNoise.release();
    _lullaby.release();
    return doneFuture();
}
