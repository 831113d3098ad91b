#pragma once

#include <QString>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "platform/media/gst_post.h"

/// Frame `index` (from 0) of the test source in that pattern, I420 as a camera's preview has it.
inline SampleRef testSourceFrame(const char *pattern, int index, int width, int height)
{
    const QByteArray description = QStringLiteral("videotestsrc pattern=%1 num-buffers=%2 ! "
                                                  "video/x-raw,format=I420,width=%3,height=%4 ! appsink name=out sync=false")
                                       .arg(QLatin1String(pattern))
                                       .arg(index + 1)
                                       .arg(width)
                                       .arg(height)
                                       .toUtf8();
    GstElement *pipeline = gst_parse_launch(description.constData(), nullptr);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    SampleRef frame;
    while (GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(sink)))
        frame = adoptSample(sample);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return frame;
}
