#pragma once

#include <functional>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "models/baby_monitor_settings.h"
#include "platform/media/recorder_input.h"
#include "platform/media/stream_recorder.h"

class ViewerPeer;

/**
 * Recording the received stream to "<stem>_recording.mp4" in the recordings folder: a StreamRecorder attached to
 * the peer whose picture is shown, a 1 s ticker for the elapsed time, and the stop after the settings' longest
 * recording. The elapsed time is the file's: it stays at 00:00 until the first key frame is written, so that the
 * time shown is what the file holds. Stopping clears the state at once and reports once the file is complete
 * ("saved" with a share action, or "auto-stopped"); an incomplete file is a failure, never "saved".
 *
 * The file is always finished: when the peer goes (the camera stopped, left or sent a new offer) the recorder
 * completes the file and it is reported saved; when the screen closes the recorder outlives this object until
 * its file is complete (bounded), since a destroyed recorder abandons its file.
 *
 * Lives on the UI thread, owned by the viewer screen.
 */
class ViewerRecording : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        std::function<ViewerPeer *()> rendererPeer;
        std::function<BabyMonitorSettings()> settings;
        std::function<QString()> captureFileStem;
        std::function<QString(const QString &key)> text;
    };
    static constexpr int kFinishBoundMs = 10000;
    /// How long the "saved" note with its share action shows (unless tapped away or used). Longer than a plain note,
    /// so the action can be reached, yet not for good: it lies over the picture, and once a new recording runs its
    /// "saved" no longer speaks of what is happening.
    static constexpr int kSavedNoteMs = 10000;
    /// The reason a start without the camera's picture track gives.
    static constexpr const char *kNoVideoTrack = "Video stream is not ready";

    ViewerRecording(Context context, QObject *parent = nullptr);
    ~ViewerRecording() override;

    /// What a minute lasts for the auto-stop; tests shorten it.
    void setMinuteMs(int ms) { _minuteMs = ms; }
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

    bool recording() const { return _recorder != nullptr; }
    /// The file has begun: a key frame reached the recorder (a stop before it leaves no file).
    bool fileStarted() const { return _recorder && _recorder->input() && _recorder->input()->started(); }
    const QString &_recordingPath() const { return _path; }
    void _toggleRecording();
    void _startRecording();
    void _stopRecording(bool autoStopped = false);
    /// "mm:ss" since the file began (minutes within the hour); "00:00" until it has; empty while idle.
    QString _recordingDurationLabel() const;
    static QString durationLabel(qint64 elapsedSeconds);
    /// The screen closes: the file is finished without a word.
    void screenClosing();

Q_SIGNALS:
    void recordingChanged(bool recording);
    void ticked();
    /// `sharePath` non-empty: the snack bar offers to share it, for kSavedNoteMs.
    void snackBarRequested(const QString &text, const QString &sharePath);

private:
    void _finished(StreamRecorder *recorder, const QString &path, bool complete);
    void _clear();
    void _failed(const QString &error);
    void _fileBegan(StreamRecorder *recorder);
    QDateTime _now() const { return _clock ? _clock() : QDateTime::currentDateTime(); }

    Context _context;
    QPointer<StreamRecorder> _recorder;
    QHash<StreamRecorder *, bool> _autoStopped; ///< recorders that were told to stop, and how
    QString _path;
    QDateTime _startedAt; ///< when the file began; invalid before its first key frame
    QTimer _recordingStopTimer;
    QTimer _recordingTicker;
    std::function<QDateTime()> _clock;
    int _minuteMs = 60000;
    bool _closed = false;
};
