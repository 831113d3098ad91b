/*
 * Turns the current picture into PNG bytes, writes them to a file and announces the result. A
 * capture asks the peer's sink for a decoded frame first and falls back to grabbing the boundary
 * item; both routes end in the same done callback, with either bytes or an error. Success then
 * runs through file, written signal, thumbnail and preview in that order, while a failure ends in
 * a snack bar. Captures finish later than they start, so the closed flag is tested again when the
 * bytes arrive.
 */
#include "features/viewer/media/viewer_snapshot.h"

#include <algorithm>

#include <QBuffer>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSaveFile>

#include "features/features_log.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"
#include "services/storage/capture_file_names.h"
#include "services/storage/capture_storage_service.h"

ViewerSnapshot::ViewerSnapshot(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
    _snapshotPreviewTimer.setSingleShot(true);
    connect(&_snapshotPreviewTimer, &QTimer::timeout, this, [this] {
        _previewPath.clear();
        if (!_closed)
            Q_EMIT previewChanged();
    });
}

void ViewerSnapshot::_captureSnapshot()
{
    if (_closed || !_context.rendererPeer())
        return; // a still frame alone is not the camera's picture
    // The callback can run after this object is gone, so it holds a QPointer, which turns null on
    // destruction, instead of a bare this.
    QPointer<ViewerSnapshot> self(this);
    _captureVideoFrameBytes([self](const QByteArray &png, const QString &error) {
        if (!self || self->_closed)
            return;
        if (!error.isEmpty())
            self->_failed(error);
        else
            self->_store(png);
    });
}

void ViewerSnapshot::_store(const QByteArray &png)
{
    QString path;
    try {
        path = CaptureFileNames::snapshotPath(
            CaptureStorageService().snapshotsDirectory(_context.settings()), _context.captureFileStem());
    } catch (const std::exception &error) {
        _failed(QString::fromUtf8(error.what()));
        return;
    }
    QSaveFile file(path);
    // The checks run left to right, so commit is reached only after a full write. Until then
    // QSaveFile works on a temporary file, and an early return discards it and leaves an earlier
    // snapshot at this path untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        _failed(file.errorString());
        return;
    }
    Q_EMIT snapshotWritten(path);
    if (_context.saveThumbnail)
        _context.saveThumbnail(png);
    _showSnapshotPreview(path);
}

void ViewerSnapshot::_captureVideoFrameBytes(
    std::function<void(const QByteArray &, const QString &)> done, std::optional<double> pixelRatio)
{
    ViewerPeer *peer = _context.rendererPeer();
    if (!peer) {
        done({}, QStringLiteral("Video stream is not ready"));
        return;
    }
    QPointer<ViewerSnapshot> self(this);
    peer->videoSink()->captureStillFrame([self, done, pixelRatio](const QByteArray &png, QSize) {
        if (!self)
            return;
        if (!png.isEmpty()) {
            done(png, {});
            return;
        }
        qCDebug(lcFeatures) << "no decoded frame to capture; rendering the picture instead";
        self->_captureVideoBoundaryBytes(pixelRatio, done);
    });
}

void ViewerSnapshot::_captureVideoBoundaryBytes(
    std::optional<double> pixelRatio, std::function<void(const QByteArray &, const QString &)> done)
{
    QQuickItem *item = _videoBoundary;
    if (!item || !item->window() || item->width() <= 0 || item->height() <= 0) {
        done({}, QStringLiteral("Video boundary is not ready"));
        return;
    }
    // A ratio given by the caller is used unclamped; otherwise the window's is held between 1 and
    // 3. A 320x180 item at 1.5 gives 480x270, and a window ratio of 4 is treated as 3. The size
    // never falls below one pixel per side.
    const double ratio = pixelRatio.value_or(std::clamp(item->window()->effectiveDevicePixelRatio(), 1.0, 3.0));
    const QSize size(qMax(1, qRound(item->width() * ratio)), qMax(1, qRound(item->height() * ratio)));
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage(size);
    if (!result) {
        done({}, QStringLiteral("No snapshot data was produced"));
        return;
    }
    // Capturing result keeps the grab alive until its image is ready. With this as context, done
    // is not called once this object is destroyed.
    connect(result.data(), &QQuickItemGrabResult::ready, this, [result, done] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (result->image().isNull() || !result->image().save(&buffer, "PNG") || png.isEmpty())
            done({}, QStringLiteral("No snapshot data was produced"));
        else
            done(png, {});
    });
}

void ViewerSnapshot::_showSnapshotPreview(const QString &path)
{
    // The path changes before the signal, so a listener reading it back gets the new one.
    _snapshotPreviewTimer.stop();
    _previewPath = path;
    Q_EMIT previewChanged();
    _snapshotPreviewTimer.start(_previewMs);
}

void ViewerSnapshot::_failed(const QString &error)
{
    qCWarning(lcFeatures).noquote() << "snapshot failed:" << error;
    Q_EMIT snackBarRequested(_context.text(QStringLiteral("captureFailed")) + QStringLiteral(": ") + error);
}

void ViewerSnapshot::screenClosing()
{
    // Captures still under way see this flag and drop their bytes before any file is written.
    _closed = true;
    _snapshotPreviewTimer.stop();
}
