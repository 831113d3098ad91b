#pragma once

#include <QObject>
#include <QString>

#include "models/lullaby_track.h"

class MonitorAudioService;

/**
 * The lullaby preview of the settings page on the page's own player: one track at a time, looping until it is
 * stopped, another one is played or the player is released. `previewingId` names the track whose preview plays,
 * once its start has finished; empty when none does.
 *
 * Only the latest request counts: a start that a later toggle or stop overtook changes nothing when it finishes.
 * A start or stop that fails leaves no preview and reports failed(). UI thread only.
 */
class LullabyPreview : public QObject
{
    Q_OBJECT

public:
    explicit LullabyPreview(MonitorAudioService &player, QObject *parent = nullptr);

    const QString &previewingId() const { return _previewingLullabyId; }

    /// Stops `track` when it is the one previewing, else plays it at `volume`.
    void toggle(const LullabyTrack &track, double volume);
    /// Ends the preview of `trackId`, whether it plays or is still starting; any other preview goes on.
    void stop(const QString &trackId);

Q_SIGNALS:
    void previewingIdChanged();
    void failed(const QString &error);

private:
    void _settle(quint64 request, const QString &previewingId);
    void _fail(quint64 request, const QString &error);
    void _setPreviewingId(const QString &id);

    MonitorAudioService &_player;
    QString _previewingLullabyId;
    QString _startingId; ///< the track of the latest start while it has not finished
    quint64 _request = 0;
};
