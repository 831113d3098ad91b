/*
 * Turns raw frames into PNG bytes by pushing each into a GStreamer pipeline and waiting, up to the
 * given timeout, for the picture to come out. encode() holds the mutex for the whole round trip,
 * so that a picture can only belong to the frame just pushed, and calls build() when there is no
 * pipeline yet. build() sets the three element pointers together as its last step and drop()
 * clears them together, so a non-null _pipeline means that _source and _sink are usable too.
 */
#include "platform/media/still_frame_encoder.h"

#include "platform/media/gst_problem.h"
#include "platform/media/media_runtime.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

StillFrameEncoder::StillFrameEncoder(int compressionLevel) : _compressionLevel(compressionLevel) {}

StillFrameEncoder::~StillFrameEncoder()
{
    drop();
}

QByteArray StillFrameEncoder::encode(GstSample *frame, GstClockTime timeout, QString *error)
{
    std::lock_guard lock(_mutex);
    if (!_pipeline && !build(error))
        return {};
    GstSample *encoded = nullptr;
    // The push takes the caps from the sample, so frames of different sizes can go through one
    // pipeline. The caller keeps its own reference to the frame.
    if (gst_app_src_push_sample(GST_APP_SRC(_source), frame) == GST_FLOW_OK)
        encoded = gst_app_sink_try_pull_sample(GST_APP_SINK(_sink), timeout);
    QByteArray png;
    if (GstBuffer *buffer = encoded ? gst_sample_get_buffer(encoded) : nullptr) {
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // This constructor copies, so the bytes stay valid after the unmap.
            png = QByteArray(reinterpret_cast<const char *>(map.data), qsizetype(map.size));
            gst_buffer_unmap(buffer, &map);
        }
    }
    if (encoded)
        gst_sample_unref(encoded);
    if (png.isEmpty()) {
        // A picture that came late would be taken for the next frame's: the pipeline goes with this frame.
        GstBus *bus = gst_element_get_bus(_pipeline);
        // Popped without waiting, and before drop(), because going to NULL flushes the bus. No
        // error message means that the wait simply ran out.
        GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        gst_object_unref(bus);
        if (message) {
            *error = GstProblem::from(message).text;
            gst_message_unref(message);
        } else {
            *error = QStringLiteral("The frame was not encoded in time");
        }
        drop();
    }
    return png;
}

bool StillFrameEncoder::build(QString *error)
{
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *source = gst_element_factory_make("appsrc", nullptr);
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *encoder = gst_element_factory_make("pngenc", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    if (!source || !convert || !encoder || !sink) {
        for (GstElement *element : {source, convert, encoder, sink}) {
            // A new element has a floating reference and no bin owns it yet; sinking it first
            // makes the unref a proper release.
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        gst_object_unref(pipeline);
        *error = QStringLiteral("Missing GStreamer plugins: ") + MediaRuntime::missingPlugins().join(u", ");
        return false;
    }
    gst_bin_add_many(GST_BIN(pipeline), source, convert, encoder, sink, nullptr);
    g_object_set(source, "format", GST_FORMAT_TIME, nullptr);
    // With snapshot on, pngenc would end the stream after one picture and the pipeline could not
    // be kept.
    g_object_set(encoder, "compression-level", guint(_compressionLevel), "snapshot", FALSE, nullptr);
    g_object_set(sink, "sync", FALSE, "enable-last-sample", FALSE, nullptr);
    if (!gst_element_link_many(source, convert, encoder, sink, nullptr)
        || gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        *error = QStringLiteral("The still frame encoder could not start");
        return false;
    }
    _pipeline = pipeline;
    _source = source;
    _sink = sink;
    return true;
}

void StillFrameEncoder::drop()
{
    if (!_pipeline)
        return;
    gst_element_set_state(_pipeline, GST_STATE_NULL);
    // Frees the source and the sink as well, since the bin owns them.
    gst_object_unref(_pipeline);
    _pipeline = _source = _sink = nullptr;
}
