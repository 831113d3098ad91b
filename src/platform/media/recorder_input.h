#pragma once

#include <functional>
#include <mutex>

#include <gst/gst.h>

/**
 * The push side of a StreamRecorder, shared with the streaming threads that tap a viewer's encoded streams. The
 * file starts at a key frame: nothing is taken before the first one, and every time is counted from it.
 *
 * Thread contract: push*() on any streaming thread; endOfStream(), close() and closeIfEmpty() on any thread; nothing
 * is taken after them.
 */
class RecorderInput
{
public:
    /// `audioSource` may be null (a stream without sound).
    RecorderInput(GstElement *videoSource, GstElement *audioSource);
    ~RecorderInput();
    RecorderInput(const RecorderInput &) = delete;
    RecorderInput &operator=(const RecorderInput &) = delete;

    void pushVideo(GstSample *sample);
    void pushAudio(GstSample *sample);
    /// Ends the file: the muxer writes its index once both streams have ended.
    void endOfStream();
    /// Takes nothing more and ends nothing: for a file that is abandoned, or whose pipeline failed.
    void close();
    /// Closes the input when no key frame has been taken yet and says whether it did. A muxer that never had its
    /// caps must not be sent an end-of-stream (it would write the header of no stream); the pipeline just stops.
    bool closeIfEmpty();
    bool started() const;
    /// Called once, on the streaming thread, when the first key frame is taken: the file's time begins there. Set
    /// before anything is pushed.
    void setStartedHandler(std::function<void()> handler) { _startedHandler = std::move(handler); }

private:
    void push(GstElement *source, GstCaps *&lastCaps, GstSample *sample);

    mutable std::mutex _mutex;
    GstElement *_videoSource;
    GstElement *_audioSource;
    GstCaps *_videoCaps = nullptr;
    GstCaps *_audioCaps = nullptr;
    std::function<void()> _startedHandler;
    GstClockTime _origin = GST_CLOCK_TIME_NONE; ///< running time of the first key frame
    bool _ended = false;
};
