/*
 * Routes the sheet's media controls to four units and gathers their signals into one set for the
 * view. The units share the callbacks of the context given at construction, such as the sender,
 * the settings and the file stem. Calls go down by control name or screen event; state and snack
 * bars come back up as signals.
 */
#include "features/viewer/media/viewer_media_actions.h"

ViewerMediaActions::ViewerMediaActions(const Context &context, QObject *parent)
    : QObject(parent)
    , _text(context.text)
    , _talk(context.send, context.currentPeer, context.text)
    , _preferences(context.send)
    , _recording({ context.rendererPeer, context.settings, context.captureFileStem, context.text })
    , _snapshot({ context.rendererPeer, context.settings, context.captureFileStem, context.text, context.saveThumbnail })
{
    // Talk-back texts have nothing to share, so they go out with an empty share path. The
    // recording's signal is connected directly below because it brings its own path.
    connect(&_talk, &ViewerTalkBack::snackBarRequested, this,
        [this](const QString &text) { Q_EMIT snackBarRequested(text, {}); });
    // Starting or stopping changes the label as well as the flag, while a tick in between changes
    // only the label.
    connect(&_recording, &ViewerRecording::recordingChanged, this, [this] {
        Q_EMIT recordingChanged();
        Q_EMIT recordingLabelChanged();
    });
    connect(&_recording, &ViewerRecording::ticked, this, &ViewerMediaActions::recordingLabelChanged);
    connect(&_recording, &ViewerRecording::snackBarRequested, this, &ViewerMediaActions::snackBarRequested);
    connect(&_snapshot, &ViewerSnapshot::previewChanged, this, &ViewerMediaActions::snapshotPreviewChanged);
    connect(&_snapshot, &ViewerSnapshot::snackBarRequested, this,
        [this](const QString &text) { Q_EMIT snackBarRequested(text, {}); });
}

// Returns false for a name none of these units handles, so the caller can tell that nothing was
// done.
bool ViewerMediaActions::handleControl(const QString &name)
{
    if (name == QLatin1String("talk"))
        _talk._toggleTalk();
    else if (name == QLatin1String("listen"))
        _preferences._toggleListen();
    else if (name == QLatin1String("video"))
        _preferences._toggleVideo();
    else if (name == QLatin1String("record"))
        _recording._toggleRecording();
    else if (name == QLatin1String("snapshot"))
        _snapshot._captureSnapshot();
    else
        return false;
    return true;
}

// Only talk-back and the preferences are told of a new peer; recording and snapshots get no call
// here.
void ViewerMediaActions::peerReplaced()
{
    _talk.peerReplaced();
    _preferences.peerReplaced();
}

// The preferences have no closing step here; the other three units are each told.
void ViewerMediaActions::screenClosing()
{
    _talk.screenClosing();
    _recording.screenClosing();
    _snapshot.screenClosing();
}

QString ViewerMediaActions::recordingLabel() const
{
    const QString duration = _recording._recordingDurationLabel();
    // An empty duration empties the whole label, so the translated word never stands alone.
    return duration.isEmpty() ? QString() : _text(QStringLiteral("recording")) + QLatin1Char(' ') + duration;
}

QUrl ViewerMediaActions::snapshotPreview() const
{
    const QString &path = _snapshot._snapshotPreviewPath();
    // No preview path gives an empty URL, which the view can tell from a file.
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}
