#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>

#include <gst/gst.h>

/**
 * One viewer's share of the camera's encoded streams: the capture pipeline hands every encoded video and audio
 * sample to each registered feed, which pushes it into that viewer's own appsrc elements. Paused video is held back
 * here, and on resume the feed waits for a key frame (and asks the encoder for one) so that the viewer never gets
 * frames it cannot decode.
 *
 * Thread contract: push*() run on the capture's streaming threads; setVideoEnabled() on the owner's thread; the
 * counters may be read anywhere.
 */
class EncodedFeed
{
public:
    EncodedFeed(GstElement *videoSource, GstElement *audioSource);
    ~EncodedFeed();
    EncodedFeed(const EncodedFeed &) = delete;
    EncodedFeed &operator=(const EncodedFeed &) = delete;

    void pushVideo(GstSample *sample);
    void pushAudio(GstSample *sample);

    void setVideoEnabled(bool enabled);
    bool videoEnabled() const { return _videoEnabled.load(); }

    /// Set by the capture pipeline when the feed is added; asks the shared encoder for a key frame.
    void setKeyFrameRequester(std::function<void()> requester);
    void requestKeyFrame();

    quint64 videoFramesPushed() const { return _videoFrames.load(); }
    quint64 audioPacketsPushed() const { return _audioPackets.load(); }

private:
    GstElement *_videoSource;
    GstElement *_audioSource;
    std::atomic<bool> _videoEnabled{true};
    std::atomic<bool> _awaitingKeyFrame{true};
    std::atomic<quint64> _videoFrames{0};
    std::atomic<quint64> _audioPackets{0};
    std::mutex _requesterMutex;
    std::function<void()> _keyFrameRequester;
};
