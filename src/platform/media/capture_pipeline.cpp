/*
 * Builds one GStreamer pipeline that encodes camera and microphone once and hands the encoded
 * samples to the registered feeds. Samples travel on GStreamer's threads from the appsink
 * callbacks into FeedHub::fanOut(), which pushes them to the feeds under the hub's mutex. Bus
 * messages are posted through the guard to the owner's thread, where they become errors and sound
 * levels. The callbacks share ownership of the hub, so it stays valid while a streaming thread
 * uses it. Feeds must be added after start(): build() makes its valves closed, the arrival of a
 * first feed opens them, and stop() empties the list.
 */
#include "platform/media/capture_pipeline.h"
#include "platform/media/gst_problem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/media/encoded_feed.h"
#include "platform/media/level_reading.h"
#include "platform/media/media_devices.h"
#include "platform/media/media_runtime.h"
#include "platform/media/video_frame_sink.h"
#include "platform/platform_log.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#ifdef __linux__
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#endif

// The feeds, shared with the encoders' streaming threads (never the QObject itself).
struct FeedHub
{
    // Guards the feeds, the encoder and the gates; the two counters are atomic and are read
    // without it.
    std::mutex mutex;
    std::vector<std::shared_ptr<EncodedFeed>> feeds;
    GstElement *encoder = nullptr; // own reference; for key frame requests from any thread
    // Own references to the valves in front of the encoders: closed while no feed takes the stream, so that an
    // unwatched camera spends nothing on encoding (the preview, meter and motion need raw frames only).
    std::vector<GstElement *> gates;
    // Nothing resets these counters, so they run on through stop() and a later start().
    std::atomic<quint64> encodedVideoFrames{0};
    std::atomic<quint64> encodedAudioPackets{0};

    ~FeedHub() { release(); }

    // Called with the mutex held.
    void release()
    {
        // Leaves null and an empty list behind, so a second call, as from build() after stop(),
        // releases nothing twice.
        if (encoder)
            gst_object_unref(encoder);
        encoder = nullptr;
        for (GstElement *gate : gates)
            gst_object_unref(gate);
        gates.clear();
    }

    // Called with the mutex held.
    void setEncoding(bool on)
    {
        for (GstElement *gate : gates)
            g_object_set(gate, "drop", !on, nullptr);
    }

    void requestKeyFrame()
    {
        // The encoder is referenced under the mutex but used after it is let go, so stop() may
        // drop the hub's own reference meanwhile without the element vanishing here.
        GstElement *target = nullptr;
        {
            std::lock_guard lock(mutex);
            if (encoder)
                target = GST_ELEMENT(gst_object_ref(encoder));
        }
        // Before build() and after stop() there is no encoder, and the request is dropped
        // silently.
        if (!target)
            return;
        if (GstPad *src = gst_element_get_static_pad(target, "src")) {
            // An upstream event sent to the source pad is handled by the encoder itself. No
            // running time means as soon as possible, and TRUE asks for the stream headers too,
            // which a viewer joining midway needs for decoding.
            gst_pad_send_event(src, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
            gst_object_unref(src);
        }
        gst_object_unref(target);
    }

    void fanOut(GstSample *sample, bool video)
    {
        // Counts the sample once however many feeds there are: one picture for three viewers adds
        // 1.
        ++(video ? encodedVideoFrames : encodedAudioPackets);
        // Held during the pushes, so once removeFeed() has returned, no push from here into that
        // feed is still running.
        std::lock_guard lock(mutex);
        for (const auto &feed : feeds) {
            if (video)
                feed->pushVideo(sample);
            else
                feed->pushAudio(sample);
        }
    }
};

namespace {

// 100 ms in nanoseconds: the period of the level messages, and the duration assumed for a reading
// that carries none.
constexpr guint64 kLevelIntervalNs = 100 * GST_MSECOND;

// A valve that drops everything until a feed opens it.
GstElement *closedGate()
{
    GstElement *gate = MediaRuntime::makeElement("valve");
    if (gate)
        g_object_set(gate, "drop", TRUE, nullptr);
    return gate;
}

GstElement *capsFilter(const QString &caps)
{
    // The filter takes its own reference to the caps, so the parsed ones are released here.
    GstElement *filter = MediaRuntime::makeElement("capsfilter");
    GstCaps *parsed = gst_caps_from_string(caps.toUtf8().constData());
    g_object_set(filter, "caps", parsed, nullptr);
    gst_caps_unref(parsed);
    return filter;
}

} // namespace

CapturePipeline::CapturePipeline(QObject *parent)
    : QObject(parent)
    , _guard(std::make_shared<OwnerGuard>(this))
    , _preview(new VideoFrameSink(this))
    , _hub(std::make_shared<FeedHub>())
{
    MediaRuntime::ensureInitialized();
}

CapturePipeline::~CapturePipeline()
{
    // Cleared first, so that messages raised while stop() shuts the elements down are no longer
    // posted to an object being destroyed.
    _guard->clear();
    stop();
}

bool CapturePipeline::start(const CaptureProfile &profile, const QString &videoDeviceId, const QString &audioDeviceId)
{
    // A running capture is ended first, which also drops its feeds; they have to be added again.
    stop();
    _error.clear();
    _profile = profile;
    QString videoId;
    QString audioId;
    GstElement *video = MediaDevices::createSource(MediaDevices::kVideoInput, videoDeviceId, &videoId);
    if (!video) {
        _error = videoDeviceId.isEmpty() ? QStringLiteral("No camera found") : QStringLiteral("Camera not available");
        return false;
    }
    GstElement *audio = MediaDevices::createSource(MediaDevices::kAudioInput, audioDeviceId, &audioId);
    if (!audio) {
        // The source is in no bin yet and its reference may still be floating: sinking makes that
        // reference ours, and the unref then frees the element.
        gst_object_unref(gst_object_ref_sink(video));
        _error = audioDeviceId.isEmpty() ? QStringLiteral("No microphone found")
                                         : QStringLiteral("Microphone not available");
        return false;
    }
    _videoDeviceId = videoId;
    _audioDeviceId = audioId;
    if (!build(video, audio)) {
        // stop() leaves _error alone, so the reason set by build() survives the cleanup.
        stop();
        if (_error.isEmpty())
            _error = QStringLiteral("Capture could not be set up");
        return false;
    }
    // Only an immediate refusal is caught here. A live source normally answers "no preroll", which
    // counts as success, and later trouble arrives as a bus message and errorRaised().
    if (gst_element_set_state(_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stop();
        _error = QStringLiteral("Camera or microphone could not be opened");
        return false;
    }
    MediaRuntime::preparePeerConnections();
    return true;
}

// Takes over both sources whatever the outcome: they end up in the pipeline or are released.
// Elements are made first, then checked together, added and linked. After false, the caller has to
// call stop(), because _pipeline is already set.
bool CapturePipeline::build(GstElement *videoSource, GstElement *audioSource)
{
    _pipeline = gst_pipeline_new("capture");
    GstBus *bus = gst_element_get_bus(_pipeline);
    // The handler runs on whichever thread posts the message, so it gets its own copy of the
    // guard; the copy is freed when stopPipeline() takes the handler away.
    gst_bus_set_sync_handler(bus, &CapturePipeline::onBusSync, newGuardCopy(_guard), deleteGuardCopy);
    gst_object_unref(bus);

    // The balanced profile gives 1280x720 at 24/1 with square pixels. As this is fixed in front of
    // the tee, another camera changes the format only upstream of it.
    const QString rawCaps = QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,pixel-aspect-ratio=1/1")
                                .arg(_profile.width)
                                .arg(_profile.height)
                                .arg(_profile.framesPerSecond);
    _videoSource = videoSource;
    _videoConvert = MediaRuntime::makeElement("videoconvert");
    GstElement *scale = MediaRuntime::makeElement("videoscale");
    GstElement *rate = MediaRuntime::makeElement("videorate");
    GstElement *fixedCaps = capsFilter(rawCaps);
    GstElement *tee = MediaRuntime::makeElement("tee");
    GstElement *previewQueue = MediaRuntime::makeElement("queue");
    // Leaky 2 drops the oldest buffers when full, so a slow preview loses frames instead of
    // stalling the tee. The zeros switch off the time and byte limits, leaving the buffer count to
    // decide.
    g_object_set(previewQueue, "leaky", 2, "max-size-buffers", 2u, "max-size-time", guint64(0), "max-size-bytes", 0u,
                 nullptr);
    GstElement *videoGate = closedGate();
    GstElement *encodeQueue = MediaRuntime::makeElement("queue");
    // When the encoder falls behind, raw pictures are dropped here. That is harmless to decoding,
    // while losing encoded ones would break those that refer to them. Three frames are 125 ms at
    // 24 fps.
    g_object_set(encodeQueue, "max-size-buffers", 3u, "max-size-time", guint64(0), "max-size-bytes", 0u, "leaky", 2,
                 nullptr);
    _encoder = MediaRuntime::makeElement("x264enc");
    if (_encoder) {
        gst_util_set_object_arg(G_OBJECT(_encoder), "tune", "zerolatency");
        gst_util_set_object_arg(G_OBJECT(_encoder), "speed-preset", "ultrafast");
        // The key frame distance is counted in frames: 24 fps gives 48, so at most two seconds
        // apart. B-frames stay off because they add delay and the baseline profile below does not
        // allow them.
        g_object_set(_encoder, "bitrate", guint(_profile.videoBitrateKbps), "key-int-max",
                     guint(_profile.framesPerSecond * 2), "b-adapt", FALSE, "bframes", 0u, nullptr);
    }
    // Alignment "au" makes each sample one whole picture, so EncodedFeed can tell from a sample's
    // delta flag whether decoding may start there.
    GstElement *h264Caps = capsFilter(
        QStringLiteral("video/x-h264,profile=constrained-baseline,stream-format=byte-stream,alignment=au"));
    _videoAppsink = MediaRuntime::makeElement("appsink", "encoded-video");

    GstElement *audioConvert = MediaRuntime::makeElement("audioconvert");
    GstElement *resample = MediaRuntime::makeElement("audioresample");
    GstElement *audioCaps = capsFilter(QStringLiteral("audio/x-raw,rate=48000,channels=1"));
    GstElement *level = MediaRuntime::makeElement("level", "microphone-level");
    GstElement *audioGate = closedGate();
    GstElement *audioQueue = MediaRuntime::makeElement("queue");
    GstElement *opus = MediaRuntime::makeElement("opusenc");
    _audioAppsink = MediaRuntime::makeElement("appsink", "encoded-audio");

    GstElement *all[] = {videoSource, _videoConvert, scale,     rate,          fixedCaps,   tee,          previewQueue,
                         videoGate,   encodeQueue,   _encoder,  h264Caps,      _videoAppsink, audioSource, audioConvert,
                         resample,    audioCaps,     level,     audioGate,     audioQueue,  opus,         _audioAppsink};
    for (GstElement *element : all) {
        if (!element) {
            _error = QStringLiteral("Missing GStreamer plugins: ") + MediaRuntime::missingPlugins().join(u", ");
            // Nothing has been added to the pipeline yet, so each element that was made, the two
            // sources included, is released by hand.
            for (GstElement *other : all) {
                if (other)
                    gst_object_unref(gst_object_ref_sink(other));
            }
            // These would otherwise point at the elements just released.
            _videoSource = _videoConvert = _encoder = _videoAppsink = _audioAppsink = nullptr;
            return false;
        }
    }
    for (GstElement *element : all)
        gst_bin_add(GST_BIN(_pipeline), element);
    // The preview's element outlasts a single run, so it is kept out of the list above and stop()
    // takes it out of the bin again.
    gst_bin_add(GST_BIN(_pipeline), _preview->element());
    g_object_set(level, "interval", kLevelIntervalNs, "post-messages", TRUE, nullptr);
    // In bits per second, unlike the video encoder's kbit/s. With 40 ms packets this comes to
    // about 240 bytes each, 25 times a second.
    g_object_set(opus, "bitrate", 48000, nullptr);
    // 40 ms a packet instead of 20: every viewer's pipeline, its encryption and the kernel's sending handle half as
    // many sound packets, for 20 ms more delay, which a listener does not notice.
    gst_util_set_object_arg(G_OBJECT(opus), "frame-size", "40");

    // Without sync, samples are handed on as soon as they are encoded; without async, the state
    // change does not wait for a first sample, which the closed valves would hold back.
    for (GstElement *sink : {_videoAppsink, _audioAppsink})
        g_object_set(sink, "sync", FALSE, "async", FALSE, "emit-signals", FALSE, "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks videoCallbacks{};
    videoCallbacks.new_sample = &CapturePipeline::onEncodedVideo;
    // The callback owns a heap copy of the shared pointer, which keeps the hub alive until the
    // appsink lets go of its callbacks.
    gst_app_sink_set_callbacks(GST_APP_SINK(_videoAppsink), &videoCallbacks, new std::shared_ptr<FeedHub>(_hub),
                               [](gpointer data) { delete static_cast<std::shared_ptr<FeedHub> *>(data); });
    GstAppSinkCallbacks audioCallbacks{};
    audioCallbacks.new_sample = &CapturePipeline::onEncodedAudio;
    gst_app_sink_set_callbacks(GST_APP_SINK(_audioAppsink), &audioCallbacks, new std::shared_ptr<FeedHub>(_hub),
                               [](gpointer data) { delete static_cast<std::shared_ptr<FeedHub> *>(data); });
    {
        std::lock_guard lock(_hub->mutex);
        _hub->release();
        _hub->encoder = GST_ELEMENT(gst_object_ref(_encoder));
        _hub->gates = {GST_ELEMENT(gst_object_ref(videoGate)), GST_ELEMENT(gst_object_ref(audioGate))};
    }

    // The video valve sits behind the tee and the audio valve behind the level element, so preview
    // and sound meter keep working while both are closed.
    const bool linked = gst_element_link_many(videoSource, _videoConvert, scale, rate, fixedCaps, tee, nullptr)
                        && gst_element_link_many(tee, previewQueue, _preview->element(), nullptr)
                        && gst_element_link_many(tee, videoGate, encodeQueue, _encoder, h264Caps, _videoAppsink,
                                                 nullptr)
                        && gst_element_link_many(audioSource, audioConvert, resample, audioCaps, level, audioGate,
                                                 audioQueue, opus, _audioAppsink, nullptr);
    if (!linked)
        _error = QStringLiteral("Capture elements could not be linked");
    return linked;
}

void CapturePipeline::stop()
{
    if (!_pipeline)
        return;
    {
        // The feeds go first, so late samples reach nobody. The lock must end before
        // stopPipeline(): that waits for the streaming threads, and one of them may be waiting for
        // this mutex in fanOut().
        std::lock_guard lock(_hub->mutex);
        _hub->feeds.clear();
        _hub->release();
    }
    stopPipeline(_pipeline);
    // Taken out while the pipeline still exists, so that the next build() can add the same element
    // to a new one; an element can have only one parent.
    gst_bin_remove(GST_BIN(_pipeline), _preview->element());
    gst_object_unref(_pipeline);
    _pipeline = nullptr;
    // Borrowed pointers: the pipeline owned these elements.
    _videoSource = _videoConvert = _encoder = _videoAppsink = _audioAppsink = nullptr;
    // Only the momentary level is reset; the energy and duration totals carry on into the next
    // run.
    _audioLevel = 0;
}

bool CapturePipeline::switchCamera(const QString &videoDeviceId)
{
    if (!_pipeline)
        return false;
    QString chosen;
    // Looked up before the current camera is touched, so an unknown id changes nothing.
    GstElement *next = MediaDevices::createSource(MediaDevices::kVideoInput, videoDeviceId, &chosen);
    if (!next)
        return false;
    // The old camera is released before the new one opens (one device may not be opened twice).
    const QString previous = _videoDeviceId;
    releaseCamera();
    if (attachVideoSource(next)) {
        _videoDeviceId = chosen;
        return true;
    }
    // The result is not passed on; hasCamera() tells whether the previous camera came back.
    openCamera(previous);
    return false;
}

bool CapturePipeline::releaseCamera()
{
    if (!_pipeline || !_videoSource)
        return false;
    GstElement *old = _videoSource;
    _videoSource = nullptr;
    // Stopping the source closes the device and ends its streaming before the unlink; a source
    // still pushing into an unlinked pad would raise an error. Removal then drops the bin's
    // reference, so old must not be used afterwards.
    gst_element_set_state(old, GST_STATE_NULL);
    gst_element_unlink(old, _videoConvert);
    gst_bin_remove(GST_BIN(_pipeline), old);
    return true;
}

bool CapturePipeline::openCamera(const QString &videoDeviceId)
{
    if (!_pipeline || _videoSource)
        return false;
    QString chosen;
    GstElement *source = MediaDevices::createSource(MediaDevices::kVideoInput, videoDeviceId, &chosen);
    // On failure attachVideoSource() has already disposed of the source, so there is nothing to
    // release here.
    if (!source || !attachVideoSource(source))
        return false;
    _videoDeviceId = chosen;
    return true;
}

bool CapturePipeline::attachVideoSource(GstElement *source)
{
    gst_bin_add(GST_BIN(_pipeline), source);
    // An element added to a running pipeline does not start by itself; it has to be brought to its
    // parent's state.
    if (!gst_element_link(source, _videoConvert) || !gst_element_sync_state_with_parent(source)) {
        // An element must be in the NULL state before it is disposed of, and removing it from the
        // bin gives up the bin's reference.
        gst_element_set_state(source, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(_pipeline), source);
        return false;
    }
    _videoSource = source;
    // Viewers decode the new picture from its first key frame.
    requestKeyFrame();
    return true;
}

// Maps the zoom linearly onto the driver's range. Non-finite values are refused first, because
// clamping lets NaN through and rounding it to an integer has no defined result.
bool CapturePipeline::setZoom(double zoom)
{
    // Only V4L2 cameras expose zoom (the absolute zoom control, where the driver has it); the test source has none.
    if (!_videoSource || !std::isfinite(zoom) || !g_object_class_find_property(G_OBJECT_GET_CLASS(_videoSource), "device-fd"))
        return false;
#ifdef __linux__
    int fd = -1;
    g_object_get(_videoSource, "device-fd", &fd, nullptr);
    if (fd < 0)
        return false;
    v4l2_queryctrl query{};
    query.id = V4L2_CID_ZOOM_ABSOLUTE;
    if (ioctl(fd, VIDIOC_QUERYCTRL, &query) != 0 || (query.flags & V4L2_CTRL_FLAG_DISABLED) || query.maximum <= query.minimum)
        return false;
    // Our zoom runs 1..5; the driver's range is its own.
    const double fraction = (std::clamp(zoom, 1.0, 5.0) - 1.0) / 4.0;
    v4l2_control control{};
    control.id = V4L2_CID_ZOOM_ABSOLUTE;
    // With a driver range of 100 to 500, zoom 2 is the fraction 0.25 and gives 200; zoom 9 is
    // clamped to 5 and gives 500.
    control.value = query.minimum + int(std::lround(fraction * (query.maximum - query.minimum)));
    return ioctl(fd, VIDIOC_S_CTRL, &control) == 0;
#else
    return false;
#endif
}

bool CapturePipeline::setFocusPoint(double x, double y)
{
    // V4L2 has no focus point, only a focus distance; no desktop camera driver maps a point.
    return false;
}

bool CapturePipeline::setExposurePoint(double x, double y)
{
    // Likewise: V4L2 meters the whole picture; there is no point to expose for.
    return false;
}

void CapturePipeline::addFeed(const std::shared_ptr<EncodedFeed> &feed)
{
    // Weak, because the hub owns the feed and the feed keeps this closure: a shared pointer would
    // close a cycle and neither would be freed. If the feed outlives the hub, its requests do
    // nothing.
    std::weak_ptr<FeedHub> hub = _hub;
    feed->setKeyFrameRequester([hub] {
        if (auto alive = hub.lock())
            alive->requestKeyFrame();
    });
    // The key frame is asked for before the first feed opens the encoders, so that their first picture is one.
    requestKeyFrame();
    std::lock_guard lock(_hub->mutex);
    _hub->feeds.push_back(feed);
    // Only the step from none to one opens the valves; further feeds find them open.
    if (_hub->feeds.size() == 1)
        _hub->setEncoding(true);
}

void CapturePipeline::removeFeed(const std::shared_ptr<EncodedFeed> &feed)
{
    std::lock_guard lock(_hub->mutex);
    // Removing a feed that is not in the list, for instance after stop(), erases nothing and
    // leaves the valves as they are.
    if (std::erase(_hub->feeds, feed) > 0 && _hub->feeds.empty())
        _hub->setEncoding(false);
}

quint64 CapturePipeline::encodedVideoFrames() const
{
    return _hub->encodedVideoFrames.load();
}

quint64 CapturePipeline::encodedAudioPackets() const
{
    return _hub->encodedAudioPackets.load();
}

int CapturePipeline::feedCount() const
{
    std::lock_guard lock(_hub->mutex);
    return int(_hub->feeds.size());
}

void CapturePipeline::requestKeyFrame()
{
    _hub->requestKeyFrame();
}

void CapturePipeline::setPreviewVideoSink(QVideoSink *sink)
{
    _preview->setVideoSink(sink);
}

GstClock *CapturePipeline::clock() const
{
    // The caller receives a reference of its own and has to unref it.
    return _pipeline ? gst_element_get_clock(_pipeline) : nullptr;
}

GstClockTime CapturePipeline::baseTime() const
{
    return _pipeline ? gst_element_get_base_time(_pipeline) : GST_CLOCK_TIME_NONE;
}

GstFlowReturn CapturePipeline::onEncodedVideo(GstAppSink *appsink, gpointer hub)
{
    // The pulled sample is ours, and null means end of stream or a stopped sink. It is released
    // right after the fan-out, so whatever a feed passes on must hold its own reference.
    GstSample *sample = gst_app_sink_pull_sample(appsink);
    if (!sample)
        return GST_FLOW_EOS;
    (*static_cast<std::shared_ptr<FeedHub> *>(hub))->fanOut(sample, true);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Runs on the audio branch's own thread, so it can meet onEncodedVideo() in fanOut(), where the
// mutex puts the two in turn.
GstFlowReturn CapturePipeline::onEncodedAudio(GstAppSink *appsink, gpointer hub)
{
    GstSample *sample = gst_app_sink_pull_sample(appsink);
    if (!sample)
        return GST_FLOW_EOS;
    (*static_cast<std::shared_ptr<FeedHub> *>(hub))->fanOut(sample, false);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstBusSyncReply CapturePipeline::onBusSync(GstBus *, GstMessage *message, gpointer guard)
{
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING || type == GST_MESSAGE_ELEMENT) {
        // The closure holds its own reference, because the handler's is released below, before the
        // closure runs.
        guardFrom(guard).postToOwner<CapturePipeline>(
            [m = refMessage(message)](CapturePipeline *self) { self->handleBusMessage(m.get()); });
    }
    return dropMessage(message);
}

void CapturePipeline::handleBusMessage(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT:
        handleLevel(gst_message_get_structure(message));
        break;
    case GST_MESSAGE_WARNING:
    case GST_MESSAGE_ERROR: {
        const GstProblem problem = GstProblem::from(message);
        qCWarning(lcPlatform) << "capture" << (problem.fatal ? "error:" : "warning:") << problem.text << problem.debug;
        // The message was queued, so stop() may have run in the meantime and left no pipeline to
        // draw.
        if (problem.fatal && _pipeline && qEnvironmentVariableIsSet("GST_DEBUG_DUMP_DOT_DIR"))
            GST_DEBUG_BIN_TO_DOT_FILE(GST_BIN(_pipeline), GST_DEBUG_GRAPH_SHOW_ALL, "velmora-capture-error");
        // A fatal problem is stored and announced, but the pipeline is not stopped here.
        if (problem.fatal) {
            _error = problem.text;
            Q_EMIT errorRaised(problem.text);
        }
        break;
    }
    default:
        break;
    }
}

void CapturePipeline::handleLevel(const GstStructure *structure)
{
    // Other elements post element messages too; those that yield no reading are ignored.
    const std::optional<LevelReading> reading = LevelReading::from(structure);
    if (!reading)
        return;
    const double seconds = reading->seconds > 0 ? reading->seconds : double(kLevelIntervalNs) / double(GST_SECOND);
    _audioLevel = reading->peak;
    // Energy is the squared RMS times the duration: an RMS of 0.5 over 0.1 s adds 0.025.
    _totalAudioEnergy += reading->rms * reading->rms * seconds;
    _totalSamplesDuration += seconds;
    Q_EMIT audioLevelMeasured(_audioLevel);
    // An RMS of 0.1 gives -20 dBFS. Zero has no logarithm, so silence is reported as minus
    // infinity.
    Q_EMIT audioRmsDbfsMeasured(reading->rms > 0 ? 20.0 * std::log10(reading->rms) : -std::numeric_limits<double>::infinity());
}
