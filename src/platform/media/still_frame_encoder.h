#pragma once

#include <mutex>

#include <QByteArray>
#include <QString>

#include <gst/gst.h>

/**
 * Encodes raw frames as PNG through a small pipeline of its own (appsrc, videoconvert, pngenc, appsink), made at the
 * first frame and kept for the next ones: a pipeline made per picture allocates its buffers anew each time, and on
 * a large picture the first touch of those pages costs as much as the encoding. Any thread; one frame at a time.
 * After a failure the pipeline is dropped and made again for the next frame.
 */
class StillFrameEncoder
{
public:
    /// `compressionLevel`: zlib's 0 (none) to 9 (smallest).
    explicit StillFrameEncoder(int compressionLevel);
    ~StillFrameEncoder();
    StillFrameEncoder(const StillFrameEncoder &) = delete;
    StillFrameEncoder &operator=(const StillFrameEncoder &) = delete;

    /// The PNG bytes of `frame`, or empty with `error` set.
    QByteArray encode(GstSample *frame, GstClockTime timeout, QString *error);

private:
    bool build(QString *error);
    void drop();

    const int _compressionLevel;
    std::mutex _mutex;
    GstElement *_pipeline = nullptr;
    GstElement *_source = nullptr; // the pipeline's
    GstElement *_sink = nullptr;   // the pipeline's
};
