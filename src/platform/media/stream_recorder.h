#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "platform/media/gst_post.h"

class RecorderInput;

/**
 * Records a viewer's received stream to an MP4 file (H.264 video and Opus sound, not re-encoded) in a pipeline of its
 * own, fed copies of the encoded buffers, so that a muxer problem can never stop the live picture. The file starts at
 * a key frame (writingStarted() says when). stop() ends it with an end-of-stream that is awaited: finished() comes
 * once the file is complete.
 *
 * Lives on the UI thread. Destroying a recorder that has not finished abandons the file.
 */
class StreamRecorder : public QObject
{
    Q_OBJECT
public:
    explicit StreamRecorder(QObject *parent = nullptr);
    ~StreamRecorder() override;

    /// Opens the file and waits for media. False with errorString() when the pipeline cannot be made.
    bool start(const QString &path, bool withAudio = true);
    /// Ends the file; finished() follows. Does nothing when not recording.
    void stop();

    bool isRecording() const { return _pipeline != nullptr && !_stopping; }
    QString path() const { return _path; }
    QString errorString() const { return _error; }
    std::shared_ptr<RecorderInput> input() const { return _input; }

Q_SIGNALS:
    /// The first key frame is in the file: its time counts from here. Asking the camera for a key frame takes a
    /// round trip, and longer on a loaded or lossy link, so this can come well after start().
    void writingStarted();
    /// The file is closed; `complete` is false when the muxer or the file failed (or nothing was recorded).
    void finished(const QString &path, bool complete);

private:
    static GstBusSyncReply onBusSync(GstBus *bus, GstMessage *message, gpointer guard);
    void handleBusMessage(GstMessage *message);
    void finish(bool complete);

    OwnerGuardPtr _guard;
    GstElement *_pipeline = nullptr;
    std::shared_ptr<RecorderInput> _input;
    QString _path;
    QString _error;
    bool _stopping = false;
};
