#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "features/viewer/media/viewer_media_preferences.h"
#include "features/viewer/media/viewer_recording.h"
#include "features/viewer/media/viewer_snapshot.h"
#include "features/viewer/media/viewer_talk_back.h"
#include "services/storage/capture_file_names.h"

class QQuickItem;

/**
 * The viewer's own media actions behind the controls "talk", "listen", "video", "record" and "snapshot": talk-back,
 * listening and the video preference, recording and snapshots, each in its own unit; this object routes the
 * controls to them, tells them of new answers and of the screen's end, and is what the view reads (the recording
 * indicator, the snapshot preview, their snack bars and the share of a capture).
 *
 * Lives on the UI thread, owned by the viewer screen's state.
 */
class ViewerMediaActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer screen")
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(QString recordingLabel READ recordingLabel NOTIFY recordingLabelChanged)
    Q_PROPERTY(QUrl snapshotPreview READ snapshotPreview NOTIFY snapshotPreviewChanged)
    Q_PROPERTY(QString snapshotPreviewPath READ snapshotPreviewPath NOTIFY snapshotPreviewChanged)
    Q_PROPERTY(int shareNoteDurationMs READ shareNoteDurationMs CONSTANT)

public:
    struct Context
    {
        ViewerTalkBack::Send send;
        ViewerTalkBack::PeerSource currentPeer;
        ViewerTalkBack::PeerSource rendererPeer;
        std::function<BabyMonitorSettings()> settings;
        std::function<QString()> captureFileStem;
        std::function<QString(const QString &key)> text;
        std::function<void(const QByteArray &png)> saveThumbnail;
    };
    static inline const QString kShareText = CaptureFileNames::kShareText;

    explicit ViewerMediaActions(const Context &context, QObject *parent = nullptr);

    ViewerTalkBack &talkBack() { return _talk; }
    ViewerMediaPreferences &preferences() { return _preferences; }
    ViewerRecording &recorder() { return _recording; }
    ViewerSnapshot &snapshots() { return _snapshot; }

    /// A control of the sheet; names that are not these units' are left alone.
    bool handleControl(const QString &name);
    void peerReplaced();
    void screenClosing();

    bool recording() const { return _recording.recording(); }
    QString recordingLabel() const;
    QUrl snapshotPreview() const;
    QString snapshotPreviewPath() const { return _snapshot._snapshotPreviewPath(); }
    int shareNoteDurationMs() const { return ViewerRecording::kSavedNoteMs; }

    Q_INVOKABLE void setVideoBoundary(QQuickItem *item) { _snapshot.setVideoBoundary(item); }
    /// The share of a capture file: the view's share sheet saves a copy and puts "Velmora" on the clipboard.
    Q_INVOKABLE void shareCapture(const QString &path) { Q_EMIT shareRequested(path, kShareText); }

Q_SIGNALS:
    void recordingChanged();
    void recordingLabelChanged();
    void snapshotPreviewChanged();
    /// `sharePath` non-empty: the snack bar carries a share action and shows for shareNoteDurationMs.
    void snackBarRequested(const QString &text, const QString &sharePath);
    void shareRequested(const QString &path, const QString &text);

private:
    std::function<QString(const QString &)> _text;
    ViewerTalkBack _talk;
    ViewerMediaPreferences _preferences;
    ViewerRecording _recording;
    ViewerSnapshot _snapshot;
};
