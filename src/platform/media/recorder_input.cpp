/*
 * Feeds encoded samples from streaming threads into two appsrc elements, with timestamps rebased
 * so that the recording starts at zero. Video opens the recording: the first usable key frame sets
 * the origin, and until then both video and audio are dropped. One mutex guards the origin, the
 * ended flag and the last caps, so pushing and ending cannot interleave. Once any of the ending
 * calls has set the flag, later samples are ignored.
 */
#include "platform/media/recorder_input.h"

#include <gst/app/gstappsrc.h>

// Takes its own references, so the sources outlive the pipeline's hold on them if needed. The
// video source must not be null.
RecorderInput::RecorderInput(GstElement *videoSource, GstElement *audioSource)
    : _videoSource(GST_ELEMENT(gst_object_ref(videoSource)))
    , _audioSource(audioSource ? GST_ELEMENT(gst_object_ref(audioSource)) : nullptr)
{
}

RecorderInput::~RecorderInput()
{
    gst_object_unref(_videoSource);
    if (_audioSource)
        gst_object_unref(_audioSource);
    if (_videoCaps)
        gst_caps_unref(_videoCaps);
    if (_audioCaps)
        gst_caps_unref(_audioCaps);
}

bool RecorderInput::started() const
{
    std::lock_guard lock(_mutex);
    return GST_CLOCK_TIME_IS_VALID(_origin);
}

void RecorderInput::pushVideo(GstSample *sample)
{
    std::lock_guard lock(_mutex);
    if (_ended)
        return;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (!buffer)
        return;
    if (!GST_CLOCK_TIME_IS_VALID(_origin)) {
        // A delta frame cannot be decoded without its key frame, and one without a timestamp
        // cannot serve as origin. Either way the next video sample is tried.
        if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT) || !GST_BUFFER_PTS_IS_VALID(buffer))
            return;
        const GstSegment *segment = gst_sample_get_segment(sample);
        _origin = segment ? gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
                          : GST_BUFFER_PTS(buffer);
        // A timestamp outside the segment has no running time; the origin stays unset and the wait
        // for a key frame goes on.
        if (!GST_CLOCK_TIME_IS_VALID(_origin))
            return;
        // Runs with the mutex held, so the handler must not call back into this object. The key
        // frame itself is pushed afterwards.
        if (_startedHandler)
            _startedHandler();
    }
    push(_videoSource, _videoCaps, sample);
}

void RecorderInput::pushAudio(GstSample *sample)
{
    std::lock_guard lock(_mutex);
    if (_ended || !_audioSource || !GST_CLOCK_TIME_IS_VALID(_origin))
        return;
    push(_audioSource, _audioCaps, sample);
}

// Called with the mutex held. Times become running times counted from the first key frame; the buffer's memory is
// shared, only its metadata is copied.
void RecorderInput::push(GstElement *source, GstCaps *&lastCaps, GstSample *sample)
{
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    const GstSegment *segment = gst_sample_get_segment(sample);
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return;
    const GstClockTime running = segment ? gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
                                         : GST_BUFFER_PTS(buffer);
    // Drops what lies before the origin; the unsigned subtraction below would otherwise wrap to a
    // huge time. With the origin at 5.00 s, audio at 4.98 s is dropped and audio at 5.02 s is
    // written at 0.02 s.
    if (!GST_CLOCK_TIME_IS_VALID(running) || running < _origin)
        return;
    GstCaps *caps = gst_sample_get_caps(sample);
    if (caps && (!lastCaps || !gst_caps_is_equal(caps, lastCaps))) {
        gst_caps_replace(&lastCaps, caps);
        gst_app_src_set_caps(GST_APP_SRC(source), caps);
    }
    GstBuffer *copy = gst_buffer_copy(buffer);
    GST_BUFFER_PTS(copy) = running - _origin;
    // The old decode time belongs to the source's timeline and would not fit the rebased PTS.
    GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
    // The appsrc takes ownership of the copy, so it is not released here.
    gst_app_src_push_buffer(GST_APP_SRC(source), copy);
}

void RecorderInput::close()
{
    std::lock_guard lock(_mutex);
    _ended = true;
}

bool RecorderInput::closeIfEmpty()
{
    // The test and the closing share one lock, so no key frame can slip in between them.
    std::lock_guard lock(_mutex);
    if (GST_CLOCK_TIME_IS_VALID(_origin))
        return false;
    _ended = true;
    return true;
}

void RecorderInput::endOfStream()
{
    std::lock_guard lock(_mutex);
    if (_ended)
        return;
    _ended = true;
    gst_app_src_end_of_stream(GST_APP_SRC(_videoSource));
    if (_audioSource)
        gst_app_src_end_of_stream(GST_APP_SRC(_audioSource));
}
