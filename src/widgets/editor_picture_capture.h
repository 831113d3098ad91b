#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

/// The still an editor page draws on: the encoded picture as the camera's snapshot gave it, and width / height.
struct EditorPicture
{
    double aspect = 16.0 / 9.0;
    QByteArray bytes;
};
Q_DECLARE_METATYPE(EditorPicture)

/**
 * The aspect of an encoded picture (first frame): width / height, or 16/9 when that is not a finite number above 0
 * (a zero height). None when the bytes do not decode.
 */
std::optional<double> imageAspect(const QByteArray &bytes);

/**
 * Takes the still for an editor page: awaits the camera's snapshot, at most kSnapshotTimeoutMs, then decodes the
 * aspect. `busy` is true from the start until the attempt ends, so the sheet can disable its editor buttons; every
 * end (a picture, no picture, a failure, the time-out) clears it, so the buttons always come back. A snapshot that
 * arrives after the time-out, or after the owner is gone, is ignored. No message is shown for a failure.
 */
class EditorPictureCapture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the stream settings sheet")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    /// The same limit as the other still-frame captures of the camera.
    static constexpr int kSnapshotTimeoutMs = 900;

    /// Yields the PNG bytes of one frame; empty bytes (or a failed future) mean no picture.
    using Snapshot = std::function<QFuture<QByteArray>()>;

    explicit EditorPictureCapture(QObject *parent = nullptr);

    bool busy() const { return _busy; }
    void setTimeoutMs(int ms) { _timeout.setInterval(ms); }

    /// Starts one attempt unless one is under way (then returns false). Ends in `pictureTaken` or `noPicture`.
    bool capture(const Snapshot &snapshot);

Q_SIGNALS:
    void busyChanged();
    void pictureTaken(const EditorPicture &picture);
    void noPicture();

private:
    void finish(std::optional<QByteArray> bytes);
    void setBusy(bool busy);

    bool _busy = false;
    quint64 _attempt = 0;
    QTimer _timeout;
};
