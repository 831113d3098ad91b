/*
 * Passes encoded samples to one viewer's two appsrc elements, holding video back while it is
 * disabled or until a key frame arrives.
 */
#include "platform/media/encoded_feed.h"

#include <gst/app/gstappsrc.h>

EncodedFeed::EncodedFeed(GstElement *videoSource, GstElement *audioSource)
    : _videoSource(GST_ELEMENT(gst_object_ref(videoSource)))
    , _audioSource(GST_ELEMENT(gst_object_ref(audioSource)))
{
}

EncodedFeed::~EncodedFeed()
{
    gst_object_unref(_videoSource);
    gst_object_unref(_audioSource);
}

void EncodedFeed::pushVideo(GstSample *sample)
{
    if (!_videoEnabled.load())
        return;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (!buffer)
        return;
    if (_awaitingKeyFrame.load()) {
        if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT))
            return;
        _awaitingKeyFrame.store(false);
    }
    // The push leaves the caller's reference alone, and only samples the appsrc accepts are
    // counted.
    if (gst_app_src_push_sample(GST_APP_SRC(_videoSource), sample) == GST_FLOW_OK)
        ++_videoFrames;
}

void EncodedFeed::pushAudio(GstSample *sample)
{
    if (gst_app_src_push_sample(GST_APP_SRC(_audioSource), sample) == GST_FLOW_OK)
        ++_audioPackets;
}

void EncodedFeed::setVideoEnabled(bool enabled)
{
    if (enabled == _videoEnabled.load())
        return;
    if (enabled) {
        // Set before video is enabled, so that a push on the streaming thread between the two
        // stores cannot let a delta picture through.
        _awaitingKeyFrame.store(true);
        _videoEnabled.store(true);
        requestKeyFrame();
    } else {
        _videoEnabled.store(false);
    }
}

void EncodedFeed::setKeyFrameRequester(std::function<void()> requester)
{
    std::lock_guard lock(_requesterMutex);
    _keyFrameRequester = std::move(requester);
}

void EncodedFeed::requestKeyFrame()
{
    // Held while the callback runs, so the callback must not call back into this feed's requester
    // methods.
    std::lock_guard lock(_requesterMutex);
    if (_keyFrameRequester)
        _keyFrameRequester();
}
