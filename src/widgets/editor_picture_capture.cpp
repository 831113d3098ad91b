/*
 * Runs one snapshot attempt at a time against a timer and reports the outcome by signal. The ways
 * an attempt can end meet in finish(), which stops the timer, retires the attempt number, clears
 * busy and then emits the result. Callbacks compare their number with the current one to recognise
 * a late answer.
 */
#include "widgets/editor_picture_capture.h"

#include <cmath>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "features/features_log.h"
#include "platform/future_callbacks.h"

std::optional<double> imageAspect(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QImage image = reader.read(); // the first frame; released on return
    if (image.isNull())
        return std::nullopt;
    const double aspect = double(image.width()) / double(image.height());
    return std::isfinite(aspect) && aspect > 0 ? aspect : 16.0 / 9.0;
}

EditorPictureCapture::EditorPictureCapture(QObject *parent)
    : QObject(parent)
{
    _timeout.setSingleShot(true);
    _timeout.setInterval(kSnapshotTimeoutMs);
    connect(&_timeout, &QTimer::timeout, this, [this] {
        qCDebug(lcFeatures) << "editor still did not arrive in time";
        finish(std::nullopt);
    });
}

bool EditorPictureCapture::capture(const Snapshot &snapshot)
{
    if (_busy)
        return false;
    setBusy(true);
    // The callbacks capture this number. If attempt 1 times out, finish() moves the counter to 2
    // and the next capture to 3, so the late answer to 1 matches nothing.
    const quint64 attempt = ++_attempt;
    // Here, and when the call throws, the ending signals fire before capture() returns, so connect
    // to them beforehand.
    if (!snapshot) {
        finish(std::nullopt);
        return true;
    }
    QFuture<QByteArray> future;
    try {
        future = snapshot();
    } catch (const std::exception &error) {
        qCDebug(lcFeatures) << "editor still failed:" << error.what();
        finish(std::nullopt);
        return true;
    }
    // Started after snapshot() returns, so the limit does not include time spent inside that call.
    _timeout.start();
    whenSettled(
        future, this,
        [this, attempt](QByteArray bytes) {
            if (attempt == _attempt && _busy)
                finish(bytes.isEmpty() ? std::nullopt : std::optional(bytes));
        },
        [this, attempt](std::exception_ptr) {
            if (attempt == _attempt && _busy)
                finish(std::nullopt);
        });
    return true;
}

void EditorPictureCapture::finish(std::optional<QByteArray> bytes)
{
    _timeout.stop();
    ++_attempt; // anything still in flight belongs to an ended attempt
    std::optional<double> aspect = bytes ? imageAspect(*bytes) : std::nullopt;
    // Busy is cleared before the result is announced, so a handler can start the next capture
    // straight away.
    setBusy(false);
    if (aspect)
        Q_EMIT pictureTaken(EditorPicture { *aspect, *bytes });
    else
        Q_EMIT noPicture();
}

void EditorPictureCapture::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    Q_EMIT busyChanged();
}
