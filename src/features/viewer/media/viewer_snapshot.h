#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>

#include "models/baby_monitor_settings.h"

class ViewerPeer;

/**
 * Snapshots of the received picture: the decoded frame as PNG, or when the engine has none the picture's view
 * rendered offscreen, written as "<stem>_snapshot.png" to the snapshots folder, then made the saved camera's
 * thumbnail, then shown in a preview for 5 s (a newer snapshot replaces it and starts the 5 s again). A screen that
 * shows only a still frame takes none.
 *
 * Lives on the UI thread, owned by the viewer screen; every step checks after its wait that the screen is open.
 */
class ViewerSnapshot : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        std::function<ViewerPeer *()> rendererPeer;
        std::function<BabyMonitorSettings()> settings;
        std::function<QString()> captureFileStem;
        std::function<QString(const QString &key)> text;
        /// Stores the thumbnail of a snapshot (PNG) for the saved camera; failures stay inside.
        std::function<void(const QByteArray &png)> saveThumbnail;
    };
    static constexpr int kPreviewMs = 5000;

    ViewerSnapshot(Context context, QObject *parent = nullptr);

    void setPreviewMs(int ms) { _previewMs = ms; }
    /// The view around the picture, rendered when the engine has no frame; null while there is none.
    void setVideoBoundary(QQuickItem *item) { _videoBoundary = item; }

    const QString &_snapshotPreviewPath() const { return _previewPath; }
    void _captureSnapshot();
    /// The current picture: `done` gets PNG bytes, or an error.
    void _captureVideoFrameBytes(std::function<void(const QByteArray &png, const QString &error)> done,
        std::optional<double> pixelRatio = std::nullopt);
    void _captureVideoBoundaryBytes(std::optional<double> pixelRatio,
        std::function<void(const QByteArray &png, const QString &error)> done);
    void _showSnapshotPreview(const QString &path);
    void screenClosing();

Q_SIGNALS:
    void previewChanged();
    void snackBarRequested(const QString &text);
    /// A snapshot file was written (before its thumbnail and preview).
    void snapshotWritten(const QString &path);

private:
    void _store(const QByteArray &png);
    void _failed(const QString &error);

    Context _context;
    QPointer<QQuickItem> _videoBoundary;
    QString _previewPath;
    QTimer _snapshotPreviewTimer;
    int _previewMs = kPreviewMs;
    bool _closed = false;
};
