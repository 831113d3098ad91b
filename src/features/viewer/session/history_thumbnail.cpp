/*
 * Turns received frames into small PNGs and hands them to AppState as Base64 text. The timer, the
 * closing screen and a manual snapshot each lead here, and _saved ties them together: once it is
 * set, the timed and closing paths start no capture, while a manual snapshot still stores. _saving
 * covers the time until an encoding has reported back, so no second automatic capture starts
 * meanwhile.
 */
#include "features/viewer/session/history_thumbnail.h"

#include <QBuffer>
#include <QImage>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/store_write.h"
#include "platform/media/video_frame_sink.h"

HistoryThumbnail::HistoryThumbnail(QString streamId, FrameSource frames, QObject *parent)
    : QObject(parent)
    , _streamId(std::move(streamId))
    , _frames(std::move(frames))
{
    _thumbnailTimer.setSingleShot(true);
    connect(&_thumbnailTimer, &QTimer::timeout, this, [this] {
        // Copied before the capture, since a new schedule during the encoding can change
        // _nextAttempt. With lastAttempt 4, attempts 0 to 4 can run, five in all.
        const int attempt = _nextAttempt;
        if (_saved || !_frames())
            return;
        _saveHistoryThumbnail([this, attempt] {
            if (!_saved && attempt < _timing.lastAttempt)
                _scheduleHistoryThumbnailCapture(attempt + 1);
        });
    });
}

void HistoryThumbnail::_scheduleHistoryThumbnailCapture(int attempt)
{
    if (_saved || !_frames())
        return;
    _nextAttempt = attempt;
    // Starting a running timer restarts it, so a newer schedule replaces the pending attempt: two
    // tracks arriving close together lead to one first capture.
    _thumbnailTimer.start(attempt == 0 ? _timing.firstAttemptMs : _timing.laterAttemptMs);
}

void HistoryThumbnail::_saveHistoryThumbnail(std::function<void()> done)
{
    VideoFrameSink *frames = _frames();
    // A refused capture still runs done, so the timer's chain goes on to its next attempt instead
    // of ending here.
    if (_saved || _saving || !frames || !_appState) {
        if (done)
            done();
        return;
    }
    _saving = true;
    // The frame is copied now, so a peer replaced meanwhile cannot leave the capture (and the flag) hanging.
    VideoFrameSink::encodePng(frames->lastFrame(), this, [this, done](const QByteArray &png, QSize) {
        if (_appState && !png.isEmpty() && store(*_appState, _streamId, png)) {
            _saved = true;
            Q_EMIT saved();
        }
        // Cleared before done runs, so a capture started from done is not refused as still
        // running.
        _saving = false;
        if (done)
            done();
    });
}

void HistoryThumbnail::saveLastFrame()
{
    cancel();
    VideoFrameSink *frames = _frames();
    if (_saved || _saving || !frames || !_appState)
        return;
    // The frame is copied now; the renderer and this object may be gone when its encoding is done.
    AppState *appState = _appState;
    const QString streamId = _streamId;
    VideoFrameSink::encodePng(frames->lastFrame(), appState, [appState, streamId](const QByteArray &png, QSize) {
        if (!png.isEmpty())
            store(*appState, streamId, png);
    });
}

void HistoryThumbnail::cancel()
{
    _thumbnailTimer.stop();
}

QByteArray HistoryThumbnail::_makeThumbnailBytes(const QByteArray &picture)
{
    const QImage image = QImage::fromData(picture);
    if (image.isNull())
        return {};
    // The height follows the width, so 640 x 480 becomes 360 x 270; a narrower picture is
    // enlarged.
    const QImage thumbnail = image.scaledToWidth(kThumbnailWidthPx, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!thumbnail.save(&buffer, "PNG"))
        return {};
    return png;
}

bool HistoryThumbnail::store(AppState &appState, const QString &streamId, const QByteArray &picture)
{
    const QByteArray thumbnail = _makeThumbnailBytes(picture);
    if (thumbnail.isEmpty())
        return false;
    // The saved camera keeps its earlier picture when this one cannot be stored.
    return StoreWrite::run("a saved camera's picture",
        [&] { appState.saveHistoryThumbnail(streamId, QString::fromLatin1(thumbnail.toBase64())); });
}

void HistoryThumbnail::_saveManualSnapshotThumbnail(const QByteArray &picture)
{
    if (!_appState)
        return;
    const QByteArray thumbnail = _makeThumbnailBytes(picture);
    if (thumbnail.isEmpty()) {
        qCWarning(lcFeatures).noquote() << "Velmora manual thumbnail save failed: the picture does not decode";
        return;
    }
    if (!StoreWrite::run("a saved camera's picture",
            [&] { _appState->saveHistoryThumbnail(_streamId, QString::fromLatin1(thumbnail.toBase64())); }))
        return;
    // Reached only when the store succeeded; a failed snapshot leaves the automatic attempts
    // running.
    _saved = true;
    cancel();
    Q_EMIT saved();
}
