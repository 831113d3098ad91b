#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVideoFrame>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/media/gst_post.h"

#include <gst/app/gstappsink.h>

#include <QVideoSink>

class StillFrameEncoder;

/**
 * The end of a raw video branch: an appsink that takes I420 frames, counts them, keeps the last one for still
 * frames and, when a QVideoSink is attached (a QML VideoOutput's), hands the newest frame to it on the UI thread.
 * Frames that arrive while one is still waiting for the UI thread replace it, so a slow UI never queues video.
 *
 * Lives on the UI thread; the appsink callback runs on a streaming thread and only copies the frame and posts.
 */
class VideoFrameSink : public QObject
{
    Q_OBJECT
public:
    explicit VideoFrameSink(QObject *parent = nullptr);
    ~VideoFrameSink() override;

    /// The appsink; add it to a pipeline (the sink keeps its own reference).
    GstElement *element() const { return _appsink; }

    void setVideoSink(QVideoSink *sink);
    QVideoSink *videoSink() const { return _videoSink; }

    quint64 framesReceived() const { return _frames.load(); }
    QSize frameSize() const;

    /// How hard a still frame's PNG is compressed (the pixels are the same either way). A picture that is kept is
    /// made small; one sent again and again is made fast: on a noisy night picture the smaller file costs several
    /// times the CPU for a few per cent fewer bytes.
    enum class PngEffort
    {
        Small,
        Fast,
    };

    /**
     * Encodes the newest frame as PNG off the UI thread and calls `done` on the UI thread with the bytes (empty when
     * there is no frame yet or encoding failed). Nothing is called when this sink is gone by then.
     */
    void captureStillFrame(std::function<void(const QByteArray &png, QSize size)> done, PngEffort effort = PngEffort::Small);

    /// The newest frame, held apart from this sink: it stays readable after the sink and its pipeline are gone.
    /// Empty (null) before the first frame.
    SampleRef lastFrame() const;
    /**
     * Encodes a frame of lastFrame() as PNG off the UI thread and calls `done` on the UI thread with the bytes (empty
     * for a null frame or a failed encoding). Nothing is called when `context` (a UI-thread object) is gone by then.
     */
    static void encodePng(SampleRef frame, QObject *context, std::function<void(const QByteArray &png, QSize size)> done,
                          PngEffort effort = PngEffort::Small);

    /// The newest frame's raw I420 planes, readable only inside the call that is given them.
    struct I420View
    {
        int width = 0;
        int height = 0;
        const uchar *planes[3] = {};
        int strides[3] = {};
        bool bt601 = false; ///< else BT.709
        bool fullRange = false;
    };
    /// Calls `read` at once with the newest frame, without copying or encoding it; false when there is no frame yet.
    bool readLastFrame(const std::function<void(const I420View &frame)> &read) const;

Q_SIGNALS:
    /// The first frame after creation (and after each resetFirstFrame()) has arrived. Once per first frame.
    void firstFrameReceived(QSize size);

public:
    /**
     * UI thread. The next frame is announced again as a first one. A first frame whose announcement is still on its
     * way to the UI thread already counts as that one: it is delivered after this call. Re-arming it would announce
     * one stream's first picture twice, as happens when its track is reported after the picture has been decoded.
     */
    void resetFirstFrame();

private:
    static void encodeWith(std::shared_ptr<StillFrameEncoder> encoder, SampleRef frame, QObject *context,
                           std::function<void(const QByteArray &png, QSize size)> done);
    static GstFlowReturn onNewSample(GstAppSink *appsink, gpointer guard);
    void deliverPendingFrame();

    OwnerGuardPtr _guard;
    GstElement *_appsink;
    QPointer<QVideoSink> _videoSink;
    std::atomic<bool> _wantsFrames{false};
    std::atomic<quint64> _frames{0};
    std::atomic<int> _width{0};
    std::atomic<int> _height{0};
    /// Where the first-frame announcement stands; the streaming thread moves it from Waiting, the UI thread the rest.
    enum class FirstFrame { Waiting, Posted, Announced };
    std::atomic<FirstFrame> _firstFrame{FirstFrame::Waiting};
    std::mutex _pendingMutex;
    QVideoFrame _pendingFrame;
    bool _deliveryQueued = false;
    std::shared_ptr<StillFrameEncoder> _fastEncoder; // UI thread; made at the first fast still frame
};
