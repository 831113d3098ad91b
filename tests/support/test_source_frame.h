#pragma once

#include <QString>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "platform/media/gst_post.h"

/// Frame `index` (from 0) of a video source (a videotestsrc, which it takes), in the given caps.
inline SampleRef nthSourceFrame(GstElement *source, int index, const QString &caps)
{
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstCaps *parsed = gst_caps_from_string(caps.toUtf8().constData());
    g_object_set(filter, "caps", parsed, nullptr);
    gst_caps_unref(parsed);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    g_object_set(source, "is-live", FALSE, "num-buffers", index + 1, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, filter, sink, nullptr);
    SampleRef frame;
    if (gst_element_link_many(source, filter, sink, nullptr)) {
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        while (GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(sink)))
            frame = adoptSample(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return frame;
}

/// Frame `index` (from 0) of the test source in that pattern, I420 as a camera's preview has it.
inline SampleRef testSourceFrame(const char *pattern, int index, int width, int height)
{
    GstElement *source = gst_element_factory_make("videotestsrc", nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "pattern", pattern);
    return nthSourceFrame(source, index,
                          QStringLiteral("video/x-raw,format=I420,width=%1,height=%2").arg(width).arg(height));
}
