/*
 * Writes encoded video, and sound if wanted, into an MP4 file through appsrc, parser, muxer and
 * filesink. start() builds the pipeline and wraps its sources in a RecorderInput, and stop() asks
 * that input for an end-of-stream. The bus handler posts end-of-stream and error messages to the
 * owner, where handleBusMessage() turns them into finish(). finish() closes the input, stops the
 * pipeline, resets the state and emits finished(); destruction does its own teardown and emits
 * nothing.
 */
#include "platform/media/stream_recorder.h"

#include <QFile>

#include "platform/media/media_runtime.h"
#include "platform/media/recorder_input.h"
#include "platform/platform_log.h"

namespace {

GstElement *makeSource(const char *name)
{
    GstElement *src = gst_element_factory_make("appsrc", name);
    // Not live: the muxer waits for both streams; a bounded queue keeps a stalled file from eating memory.
    g_object_set(src, "format", GST_FORMAT_TIME, "is-live", FALSE, "do-timestamp", FALSE, "block", FALSE,
                 "max-bytes", guint64(16 * 1024 * 1024), nullptr);
    return src;
}

} // namespace

StreamRecorder::StreamRecorder(QObject *parent)
    : QObject(parent)
    , _guard(std::make_shared<OwnerGuard>(this))
{
    MediaRuntime::ensureInitialized();
}

StreamRecorder::~StreamRecorder()
{
    // Cleared before the teardown, because the bus handler and the started handler hold their own
    // copies of the guard and reach this object through it.
    _guard->clear();
    if (_input)
        _input->close();
    if (_pipeline) {
        stopPipeline(_pipeline);
        gst_object_unref(_pipeline);
    }
}

bool StreamRecorder::start(const QString &path, bool withAudio)
{
    if (_pipeline) {
        _error = QStringLiteral("Already recording");
        return false;
    }
    _error.clear();
    _path = path;
    _stopping = false;
    _pipeline = gst_pipeline_new("recorder");
    GstElement *videoSrc = makeSource("record-video");
    GstElement *videoParse = gst_element_factory_make("h264parse", nullptr);
    GstElement *mux = gst_element_factory_make("mp4mux", nullptr);
    GstElement *sink = gst_element_factory_make("filesink", nullptr);
    GstElement *audioSrc = withAudio ? makeSource("record-audio") : nullptr;
    GstElement *audioParse = withAudio ? gst_element_factory_make("opusparse", nullptr) : nullptr;
    bool made = videoSrc && videoParse && mux && sink && (!withAudio || (audioSrc && audioParse));
    if (made) {
        // With async off the filesink does not hold up the change to PLAYING for a first buffer,
        // which comes only with a key frame.
        g_object_set(sink, "location", QFile::encodeName(path).constData(), "async", FALSE, nullptr);
        gst_bin_add_many(GST_BIN(_pipeline), videoSrc, videoParse, mux, sink, nullptr);
        made = gst_element_link_many(videoSrc, videoParse, mux, sink, nullptr);
        // The sound branch exists only on request: the muxer waits for data on each linked stream,
        // so a sound pad that is never fed would hold the file back.
        if (made && withAudio) {
            gst_bin_add_many(GST_BIN(_pipeline), audioSrc, audioParse, nullptr);
            made = gst_element_link_many(audioSrc, audioParse, mux, nullptr);
        }
    }
    if (!made) {
        _error = QStringLiteral("The recorder could not be set up");
        gst_object_unref(_pipeline);
        _pipeline = nullptr;
        return false;
    }
    GstBus *bus = gst_element_get_bus(_pipeline);
    // Installed before the pipeline starts, so that an error from opening the file is caught as
    // well.
    gst_bus_set_sync_handler(bus, &StreamRecorder::onBusSync, newGuardCopy(_guard), deleteGuardCopy);
    gst_object_unref(bus);
    _input = std::make_shared<RecorderInput>(videoSrc, audioSrc);
    // Captures the guard and not this, because input() hands out shares of the input that may
    // outlive the recorder.
    _input->setStartedHandler([guard = _guard] {
        guard->postToOwner<StreamRecorder>([](StreamRecorder *self) { Q_EMIT self->writingStarted(); });
    });
    if (gst_element_set_state(_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        _error = QStringLiteral("The recording file could not be opened");
        // Emits finished() with false before start() itself returns false, unlike the two earlier
        // failures, which emit nothing. An error message delivered after this finds no pipeline
        // and is ignored.
        finish(false);
        return false;
    }
    return true;
}

void StreamRecorder::stop()
{
    if (!_pipeline || _stopping)
        return;
    // Stays set until finish(), so a second stop() sends no second end-of-stream and isRecording()
    // is already false while the file is being completed.
    _stopping = true;
    if (_input->closeIfEmpty()) {
        // No key frame yet: nothing to write; an empty MP4 would not be a valid file.
        finish(false);
        return;
    }
    // The muxer writes its index when the end-of-stream reaches it. The same event then comes back
    // as a bus message and leads to finish(true).
    _input->endOfStream();
}

GstBusSyncReply StreamRecorder::onBusSync(GstBus *, GstMessage *message, gpointer guard)
{
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
        // The lambda holds its own reference to the message, since it may run after this handler
        // has dropped the original.
        guardFrom(guard).postToOwner<StreamRecorder>(
            [m = refMessage(message)](StreamRecorder *self) { self->handleBusMessage(m.get()); });
    }
    return dropMessage(message);
}

void StreamRecorder::handleBusMessage(GstMessage *message)
{
    if (!_pipeline)
        return;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        _error = QString::fromUtf8(error ? error->message : "recording failed");
        g_clear_error(&error);
        qCWarning(lcPlatform) << "recording failed:" << _error;
        finish(false);
        return;
    }
    finish(true);
}

void StreamRecorder::finish(bool complete)
{
    // An ended file's streams have ended already; a failed or empty one is not ended, only stopped.
    if (_input)
        _input->close();
    if (_pipeline) {
        stopPipeline(_pipeline);
        gst_object_unref(_pipeline);
        _pipeline = nullptr;
    }
    _input.reset();
    _stopping = false;
    // Emitted last, when the pipeline is gone and both flags are reset, so slots see isRecording()
    // as false.
    Q_EMIT finished(_path, complete);
}
