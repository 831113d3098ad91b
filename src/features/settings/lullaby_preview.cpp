/*
 * Plays and stops one track at a time on a player whose calls finish later. A toggle, or a stop
 * that applies, raises the request number, and a result counts only while its number is the
 * latest. _startingId holds a track until its start finishes; then _settle() records what is
 * previewing, or _fail() clears both ids and reports the error.
 */
#include "features/settings/lullaby_preview.h"

#include <exception>

#include "services/audio/monitor_audio_service.h"

LullabyPreview::LullabyPreview(MonitorAudioService &player, QObject *parent) : QObject(parent), _player(player) {}

void LullabyPreview::toggle(const LullabyTrack &track, double volume)
{
    const quint64 request = ++_request;
    if (_previewingLullabyId == track.id()) {
        // Also ends a start of another track still under way: its row did not show a stop button yet.
        _startingId.clear();
        // `this` as the context runs the handlers on this object's thread and drops them once the
        // object is gone.
        _player.stopLullaby()
            .then(this, [this, request] { _settle(request, QString()); })
            .onFailed(this, [this, request](const std::exception &error) {
                _fail(request, QString::fromUtf8(error.what()));
            });
        return;
    }
    _startingId = track.id();
    // The player stops whatever it played before it starts this track.
    _player.playLullaby(track, volume)
        .then(this, [this, request, id = track.id()] { _settle(request, id); })
        .onFailed(this, [this, request](const std::exception &error) {
            _fail(request, QString::fromUtf8(error.what()));
        });
}

void LullabyPreview::stop(const QString &trackId)
{
    if (trackId.isEmpty() || (_previewingLullabyId != trackId && _startingId != trackId))
        return;
    // Outdates a start still under way, so that its late result cannot mark the track as
    // previewing again.
    ++_request;
    _startingId.clear();
    _player.stopLullaby();
    _setPreviewingId(QString());
}

void LullabyPreview::_settle(quint64 request, const QString &previewingId)
{
    // With A started as request 1 and B as request 2, A's result finds 1 against 2 and leaves B's
    // state alone.
    if (request != _request)
        return;
    _startingId.clear();
    _setPreviewingId(previewingId);
}

void LullabyPreview::_fail(quint64 request, const QString &error)
{
    if (request != _request)
        return;
    _startingId.clear();
    _setPreviewingId(QString());
    Q_EMIT failed(error);
}

void LullabyPreview::_setPreviewingId(const QString &id)
{
    if (_previewingLullabyId == id)
        return;
    _previewingLullabyId = id;
    Q_EMIT previewingIdChanged();
}
