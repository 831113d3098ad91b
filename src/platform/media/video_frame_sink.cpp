/*
 * Receives I420 frames from a GStreamer pipeline through an appsink, shows them on a QVideoSink
 * and makes PNG stills of the latest one. onNewSample() runs on a streaming thread: it records
 * size and count in atomics, announces the first frame and, when a video sink is set, leaves a
 * copy in _pendingFrame for deliverPendingFrame() on the UI thread. Stills and readLastFrame() do
 * not use that path; they take the appsink's last sample, so they work without a video sink.
 * encodeWith() does the encoding on the global thread pool and posts the result back.
 */
#include "platform/media/video_frame_sink.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>

#include "platform/media/media_runtime.h"
#include "platform/media/still_frame_encoder.h"
#include "platform/platform_log.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

namespace {

constexpr GstClockTime kStillFrameTimeoutNs = 2 * GST_SECOND;

// zlib's levels for the two efforts: 6 is pngenc's own default; 1 costs a fraction of it on a detailed picture.
int compressionLevelFor(VideoFrameSink::PngEffort effort)
{
    return effort == VideoFrameSink::PngEffort::Fast ? 1 : 6;
}

// Copies the picture into a Qt frame, so the result does not depend on the GStreamer buffer. Gives
// an invalid frame when the sample has no caps or buffer, is not I420 or cannot be mapped.
QVideoFrame toVideoFrame(GstSample *sample, QSize *size)
{
    GstVideoInfo info;
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return {};
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, buffer, GST_MAP_READ))
        return {};
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    *size = QSize(width, height);
    QVideoFrame frame(QVideoFrameFormat(*size, QVideoFrameFormat::Format_YUV420P));
    if (frame.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < 3; ++plane) {
            // Chroma planes have half the size, rounded up so that an odd last row or column keeps
            // its sample: 1279 luma bytes go with 640 chroma bytes.
            const int rows = plane == 0 ? height : (height + 1) / 2;
            const int rowBytes = plane == 0 ? width : (width + 1) / 2;
            const auto *from = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&source, plane));
            const int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, plane);
            uchar *to = frame.bits(plane);
            const int toStride = frame.bytesPerLine(plane);
            // Copied row by row because the two frames may pad their rows differently.
            for (int row = 0; row < rows; ++row)
                std::memcpy(to + row * toStride, from + row * fromStride, size_t(rowBytes));
        }
        frame.unmap();
    }
    gst_video_frame_unmap(&source);
    return frame;
}

} // namespace

VideoFrameSink::VideoFrameSink(QObject *parent)
    : QObject(parent)
    , _guard(std::make_shared<OwnerGuard>(this))
{
    MediaRuntime::ensureInitialized();
    _appsink = gst_element_factory_make("appsink", nullptr);
    // Turns the floating reference into one that this object owns, so the appsink does not depend
    // on being in a pipeline. The destructor gives it back.
    gst_object_ref_sink(_appsink);
    // toVideoFrame() and readLastFrame() accept only I420, so upstream has to convert to it.
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=I420");
    // Frames come as soon as they are decoded, not by the clock, and a slow reader loses the
    // oldest ones instead of stalling the stream. The last sample must stay enabled: lastFrame(),
    // captureStillFrame() and readLastFrame() all read it.
    g_object_set(_appsink, "caps", caps, "sync", FALSE, "async", FALSE, "max-buffers", 2u, "drop", TRUE,
                 "enable-last-sample", TRUE, "emit-signals", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &VideoFrameSink::onNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(_appsink), &callbacks, newGuardCopy(_guard), deleteGuardCopy);
    // The callback reaches this object only through the guard, so counting needs a second, plain context.
    g_object_set_data(G_OBJECT(_appsink), "velmora-frame-sink", this);
}

VideoFrameSink::~VideoFrameSink()
{
    _guard->clear();
    g_object_set_data(G_OBJECT(_appsink), "velmora-frame-sink", nullptr);
    gst_object_unref(_appsink);
}

void VideoFrameSink::setVideoSink(QVideoSink *sink)
{
    _videoSink = sink;
    // The streaming thread looks only at this flag, while _videoSink itself is used in
    // deliverPendingFrame(). With a null sink frames are no longer copied, but size, count and
    // first-frame news go on.
    _wantsFrames.store(sink != nullptr);
}

QSize VideoFrameSink::frameSize() const
{
    return QSize(_width.load(), _height.load());
}

// Runs on a streaming thread. The sink object is read only through its atomics; anything else goes to the UI thread.
GstFlowReturn VideoFrameSink::onNewSample(GstAppSink *appsink, gpointer guardData)
{
    // A null sample means that the appsink has stopped or reached its end, not that a frame was
    // bad.
    SampleRef sample = adoptSample(gst_app_sink_pull_sample(appsink));
    if (!sample)
        return GST_FLOW_EOS;
    auto *self = static_cast<VideoFrameSink *>(g_object_get_data(G_OBJECT(appsink), "velmora-frame-sink"));
    if (!self)
        return GST_FLOW_OK;
    GstVideoInfo info;
    if (GstCaps *caps = gst_sample_get_caps(sample.get()); caps && gst_video_info_from_caps(&info, caps)) {
        self->_width.store(GST_VIDEO_INFO_WIDTH(&info));
        self->_height.store(GST_VIDEO_INFO_HEIGHT(&info));
    }
    ++self->_frames;
    OwnerGuard &guard = guardFrom(guardData);
    // The exchange succeeds only from Waiting, so later frames post nothing while an announcement
    // is under way or already made. Only resetFirstFrame() arms it again.
    if (FirstFrame waiting = FirstFrame::Waiting; self->_firstFrame.compare_exchange_strong(waiting, FirstFrame::Posted)) {
        const QSize size(self->_width.load(), self->_height.load());
        guard.post([self, size] {
            // Set before the signal, so that a slot that calls resetFirstFrame() finds Announced
            // and really re-arms it.
            self->_firstFrame.store(FirstFrame::Announced);
            Q_EMIT self->firstFrameReceived(size);
        });
    }
    if (!self->_wantsFrames.load())
        return GST_FLOW_OK;
    QSize size;
    QVideoFrame frame = toVideoFrame(sample.get(), &size);
    // A frame that cannot be converted is skipped; returning OK keeps the stream running.
    if (!frame.isValid())
        return GST_FLOW_OK;
    bool queue = false;
    {
        // At most one delivery is queued at a time. If frames A, B and C arrive while the UI
        // thread is busy, A queues the delivery, B and C only replace the pending frame, and C
        // alone is shown.
        std::lock_guard lock(self->_pendingMutex);
        self->_pendingFrame = frame;
        queue = !self->_deliveryQueued;
        self->_deliveryQueued = true;
    }
    if (queue)
        guard.post([self] { self->deliverPendingFrame(); });
    return GST_FLOW_OK;
}

void VideoFrameSink::resetFirstFrame()
{
    // Only an announcement already delivered is re-armed: one still posted arrives after this call, as the first
    // frame the caller waits for. Waiting stays as it is.
    FirstFrame announced = FirstFrame::Announced;
    _firstFrame.compare_exchange_strong(announced, FirstFrame::Waiting);
}

void VideoFrameSink::deliverPendingFrame()
{
    QVideoFrame frame;
    {
        // The flag is cleared under the same lock that takes the frame. A frame stored afterwards
        // then queues its own delivery instead of waiting for one that has already run.
        std::lock_guard lock(_pendingMutex);
        frame = std::move(_pendingFrame);
        _pendingFrame = QVideoFrame();
        _deliveryQueued = false;
    }
    // Called outside the lock, so that showing a frame does not hold up the streaming thread. The
    // sink is checked again because it may have been taken away since the frame was queued.
    if (_videoSink && frame.isValid())
        _videoSink->setVideoFrame(frame);
}

void VideoFrameSink::captureStillFrame(std::function<void(const QByteArray &, QSize)> done, PngEffort effort)
{
    // A picture made again and again keeps its encoder; one made now and then has one for itself.
    std::shared_ptr<StillFrameEncoder> encoder;
    if (effort == PngEffort::Fast) {
        // Made on first use and then shared by all Fast captures, which therefore encode one after
        // another under the encoder's mutex.
        if (!_fastEncoder)
            _fastEncoder = std::make_shared<StillFrameEncoder>(compressionLevelFor(effort));
        encoder = _fastEncoder;
    } else {
        encoder = std::make_shared<StillFrameEncoder>(compressionLevelFor(effort));
    }
    // Without a frame so far, lastFrame() is empty and `done` still gets its call, with empty
    // bytes.
    encodeWith(std::move(encoder), lastFrame(), this, std::move(done));
}

SampleRef VideoFrameSink::lastFrame() const
{
    GstSample *last = nullptr;
    // The property getter returns a new reference, or null before the first frame; adoptSample()
    // takes it over.
    g_object_get(_appsink, "last-sample", &last, nullptr);
    return adoptSample(last);
}

void VideoFrameSink::encodePng(SampleRef sample, QObject *context, std::function<void(const QByteArray &, QSize)> done,
                               PngEffort effort)
{
    encodeWith(std::make_shared<StillFrameEncoder>(compressionLevelFor(effort)), std::move(sample), context,
               std::move(done));
}

// Calls `done` later through an event loop, never from inside this call. The context must be alive
// here and belong to the application object's thread, because that is where the job's result
// checks whether it still exists.
void VideoFrameSink::encodeWith(std::shared_ptr<StillFrameEncoder> encoder, SampleRef sample, QObject *context,
                                std::function<void(const QByteArray &, QSize)> done)
{
    QPointer<QObject> receiver(context);
    if (!sample) {
        QMetaObject::invokeMethod(context, [done] { done({}, {}); }, Qt::QueuedConnection);
        return;
    }
    // The job holds its own shares of the encoder and the sample, so both last until it ends even
    // if the sink that started it is gone or has moved on to newer frames.
    QThreadPool::globalInstance()->start([encoder = std::move(encoder), receiver, sample, done = std::move(done)] {
        QString error;
        const QByteArray png = encoder->encode(sample.get(), kStillFrameTimeoutNs, &error);
        QSize size;
        GstVideoInfo info;
        // The size comes from the frame's caps, since the PNG is not parsed. After a failure it
        // stays a default QSize and `done` receives empty bytes.
        if (!png.isEmpty() && gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get())))
            size = QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
        if (png.isEmpty())
            qCWarning(lcPlatform) << "still frame failed:" << error;
        // Through the application object, which outlives every receiver: the receiver itself may be gone by now,
        // and only its own thread may look.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [receiver, done, png, size] {
            if (receiver)
                done(png, size);
        }, Qt::QueuedConnection);
    });
}

// Runs `read` on the calling thread before returning, and gives false without calling it when
// there is no frame or the frame is not mappable I420.
bool VideoFrameSink::readLastFrame(const std::function<void(const I420View &)> &read) const
{
    GstSample *last = nullptr;
    g_object_get(_appsink, "last-sample", &last, nullptr);
    SampleRef sample = adoptSample(last);
    GstVideoInfo info;
    if (!sample || !gst_sample_get_caps(sample.get()) || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()))
        || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return false;
    GstBuffer *buffer = gst_sample_get_buffer(sample.get());
    GstVideoFrame frame;
    if (!buffer || !gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return false;
    I420View view;
    view.width = GST_VIDEO_INFO_WIDTH(&info);
    view.height = GST_VIDEO_INFO_HEIGHT(&info);
    for (int plane = 0; plane < 3; ++plane) {
        view.planes[plane] = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
        // A stride may be larger than the plane's width, so readers must step rows by it.
        view.strides[plane] = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
    }
    // False stands for any other matrix, and below for any range other than 0 to 255, including
    // ones the caps leave unknown.
    view.bt601 = info.colorimetry.matrix == GST_VIDEO_COLOR_MATRIX_BT601;
    view.fullRange = info.colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    // The plane pointers lead into the mapped buffer and end with the unmap below, so `read` must
    // copy whatever it wants to keep.
    read(view);
    gst_video_frame_unmap(&frame);
    return true;
}
