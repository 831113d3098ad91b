#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/app_state.h"

class VideoFrameSink;

/**
 * The saved camera's thumbnail, taken from the received picture while the viewer screen is open: a first attempt
 * 1.2 s after the tracks arrive, then up to four more 1.8 s apart while the capture gives nothing, one capture at
 * a time, at most one thumbnail per screen. Stored through AppState (which also moves the camera's lastConnected).
 *
 * Lives on the UI thread, owned by the screen. The last chance on close copies the newest frame at once and
 * finishes without the screen (or this object), touching only AppState, which outlives every screen.
 */
class HistoryThumbnail : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int firstAttemptMs = 1200;
        int laterAttemptMs = 1800;
        int lastAttempt = 4;
    };
    static constexpr int kThumbnailWidthPx = 360;

    /// `frames`: the frames the renderer shows now; null while it shows no stream.
    using FrameSource = std::function<VideoFrameSink *()>;

    HistoryThumbnail(QString streamId, FrameSource frames, QObject *parent = nullptr);

    void setTiming(const Timing &timing) { _timing = timing; }
    /// Set when the screen connects; without it nothing is stored.
    void setAppState(AppState *appState) { _appState = appState; }

    void _scheduleHistoryThumbnailCapture(int attempt = 0);
    /// One capture, unless one runs, one was saved or the renderer shows nothing; `done` runs when it has ended.
    void _saveHistoryThumbnail(std::function<void()> done = {});
    /// The screen closes: the schedule stops, and unless a thumbnail was saved the newest frame is stored.
    void saveLastFrame();
    void cancel();
    /// A snapshot's picture as the thumbnail: stored every time, and the automatic capture stops for good.
    /// Failures are logged only.
    void _saveManualSnapshotThumbnail(const QByteArray &picture);

    bool _historyThumbnailSaved() const { return _saved; }
    bool _historyThumbnailSaving() const { return _saving; }
    bool timerActive() const { return _thumbnailTimer.isActive(); }

    /// A PNG 360 pixels wide of the given picture; empty when it does not decode.
    static QByteArray _makeThumbnailBytes(const QByteArray &picture);
    /// Stores a thumbnail of `picture`; false when there was nothing to store or it failed (logged).
    static bool store(AppState &appState, const QString &streamId, const QByteArray &picture);

Q_SIGNALS:
    void saved();

private:
    QString _streamId;
    FrameSource _frames;
    Timing _timing;
    QPointer<AppState> _appState;
    QTimer _thumbnailTimer;
    int _nextAttempt = 0;
    bool _saved = false;
    bool _saving = false;
};
