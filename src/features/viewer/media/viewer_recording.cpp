#include "features/viewer/media/viewer_recording.h"

#include <QFile>

#include "features/features_log.h"
#include "platform/media/session_description_check.h"
#include "platform/media/stream_recorder.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"
#include "services/storage/capture_file_names.h"
#include "services/storage/capture_storage_service.h"

ViewerRecording::ViewerRecording(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
    _recordingStopTimer.setSingleShot(true);
    _recordingTicker.setInterval(1000);
    connect(&_recordingStopTimer, &QTimer::timeout, this, [this] { _stopRecording(true); });
    connect(&_recordingTicker, &QTimer::timeout, this, [this] {
        if (recording())
            Q_EMIT ticked();
    });
}

ViewerRecording::~ViewerRecording()
{
    screenClosing();
}

void ViewerRecording::_toggleRecording()
{
    if (recording())
        _stopRecording();
    else
        _startRecording();
}

void ViewerRecording::_startRecording()
{
    if (_closed || recording())
        return;
    // The recorder takes the encoded stream from the track's first key frame on: it needs the track, not a
    // decoded frame. Without one, the parent is told why nothing records.
    ViewerPeer *peer = _context.rendererPeer();
    if (!peer || !peer->hasVideoTrack()) {
        _failed(QString::fromLatin1(kNoVideoTrack));
        return;
    }
    QString path;
    try {
        path = CaptureFileNames::recordingPath(
            CaptureStorageService().recordingsDirectory(_context.settings()), _context.captureFileStem());
    } catch (const std::exception &error) {
        _failed(QString::fromUtf8(error.what()));
        return;
    }
    if (QFile::exists(path) && !QFile::remove(path)) {
        _failed(QStringLiteral("cannot replace %1").arg(path));
        return;
    }
    // Not a child: it must outlive this object until its file is complete.
    auto *recorder = new StreamRecorder();
    connect(recorder, &StreamRecorder::finished, recorder, &QObject::deleteLater);
    connect(recorder, &StreamRecorder::finished, this, [this, recorder](const QString &file, bool complete) {
        _finished(recorder, file, complete);
    });
    connect(recorder, &StreamRecorder::writingStarted, this, [this, recorder] { _fileBegan(recorder); });
    // The camera's sound is recorded whenever its stream has sound, even before the first of it has been measured.
    if (!recorder->start(path, SessionDescriptionCheck::sendsMedia(peer->remoteDescription(), QStringLiteral("audio")))) {
        const QString error = recorder->errorString();
        delete recorder;
        _failed(error);
        return;
    }
    peer->attachRecorder(recorder);
    _recorder = recorder;
    _path = path;
    const int minutes = _context.settings().maxRecordLengthMinutes();
    _recordingStopTimer.start(minutes * _minuteMs);
    _recordingTicker.start();
    Q_EMIT recordingChanged(true);
}

void ViewerRecording::_fileBegan(StreamRecorder *recorder)
{
    if (recorder != _recorder)
        return;
    _startedAt = _now();
    _recordingTicker.start(); // its seconds from the file's first
    Q_EMIT ticked();
}

void ViewerRecording::_stopRecording(bool autoStopped)
{
    StreamRecorder *recorder = _recorder;
    _clear();
    if (!recorder)
        return;
    _autoStopped.insert(recorder, autoStopped);
    recorder->stop();
}

void ViewerRecording::_clear()
{
    _recordingStopTimer.stop();
    _recordingTicker.stop();
    const bool was = recording();
    _recorder = nullptr;
    _startedAt = QDateTime();
    if (was)
        Q_EMIT recordingChanged(false);
}

void ViewerRecording::_finished(StreamRecorder *recorder, const QString &path, bool complete)
{
    // A recorder that ends on its own (its peer went) ends the recording as a stop would.
    if (recorder == _recorder)
        _clear();
    const bool autoStopped = _autoStopped.take(recorder);
    if (_closed)
        return;
    if (!complete) {
        _failed(recorder->errorString().isEmpty() ? QStringLiteral("the recording is incomplete") : recorder->errorString());
        return;
    }
    const QString text = autoStopped ? _context.text(QStringLiteral("recordingAutoStopped"))
                                     : _context.text(QStringLiteral("recordingSaved")) + QStringLiteral(": ") + path;
    Q_EMIT snackBarRequested(text, path);
}

void ViewerRecording::_failed(const QString &error)
{
    qCWarning(lcFeatures).noquote() << "recording failed:" << error;
    _clear();
    if (!_closed)
        Q_EMIT snackBarRequested(_context.text(QStringLiteral("recordingFailed")) + QStringLiteral(": ") + error, {});
}

QString ViewerRecording::_recordingDurationLabel() const
{
    if (!recording())
        return {};
    if (!_startedAt.isValid())
        return durationLabel(0);
    return durationLabel(std::max<qint64>(0, _startedAt.secsTo(_now())));
}

QString ViewerRecording::durationLabel(qint64 seconds)
{
    return QStringLiteral("%1:%2")
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ViewerRecording::screenClosing()
{
    if (_closed)
        return;
    StreamRecorder *recorder = _recorder;
    _clear();
    _closed = true;
    if (!recorder)
        return;
    // A file whose end never comes is given up after a while rather than kept open for the rest of the run.
    QTimer::singleShot(kFinishBoundMs, recorder, [recorder] { recorder->deleteLater(); });
    recorder->stop();
}
