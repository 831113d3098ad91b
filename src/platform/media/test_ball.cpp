/*
 * Paints an anti-aliased white disc onto black video frames as they leave a videotestsrc.
 * makeSource() puts a probe on the source pad, and the probe's Painter keeps the video format and
 * the frame count between calls. The caps event comes before the buffers it describes, so
 * paintEachFrame() knows the layout when it maps a buffer and hands it to TestBall::paint(). The
 * position depends on the frame number alone, so paint() needs no state of its own.
 */
#include "platform/media/test_ball.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kRadius = 20;
// The ball goes round its path in 200 frames; its height moves faster by the square root of two.
constexpr double kFramesPerTurn = 200;

// x / 255, rounded as videotestsrc rounds its blends, so that the ball's edge matches pixel for pixel.
int divideBy255(int x)
{
    return (x + ((x + 128) >> 8) + 128) >> 8;
}

// paint() steps one byte per pixel from the start of plane 0. That rules out RGB, packed YUV such
// as YUY2 (its luma bytes are two apart), deeper samples and tiled layouts.
bool hasPlainLumaPlane(const GstVideoInfo &info)
{
    const GstVideoFormatInfo *format = info.finfo;
    const bool luma = GST_VIDEO_FORMAT_INFO_IS_YUV(format) || GST_VIDEO_FORMAT_INFO_IS_GRAY(format);
    return luma && GST_VIDEO_FORMAT_INFO_DEPTH(format, 0) == 8 && GST_VIDEO_FORMAT_INFO_PSTRIDE(format, 0) == 1
           && GST_VIDEO_FORMAT_INFO_PLANE(format, 0) == 0 && GST_VIDEO_FORMAT_INFO_POFFSET(format, 0) == 0
           && !GST_VIDEO_FORMAT_INFO_IS_TILED(format);
}

// Owned by the pad probe, which deletes it when the probe goes away. Until caps have been parsed
// hasInfo is false and buffers pass unpainted and uncounted.
struct Painter
{
    GstVideoInfo info;
    bool hasInfo = false;
    quint64 frames = 0;
};

GstPadProbeReturn paintEachFrame(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *painter = static_cast<Painter *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps *caps = nullptr;
            gst_event_parse_caps(event, &caps);
            painter->hasInfo = caps && gst_video_info_from_caps(&painter->info, caps);
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !painter->hasInfo)
        return GST_PAD_PROBE_OK;
    // Making a buffer writable may give up the old one and return a copy, so the probe info must
    // carry the new pointer downstream.
    if (!gst_buffer_is_writable(buffer)) {
        buffer = gst_buffer_make_writable(buffer);
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    GstVideoFrame frame;
    // Mapped for reading too, because paint() takes the black level from the frame itself.
    if (gst_video_frame_map(&frame, &painter->info, buffer, GST_MAP_READWRITE)) {
        TestBall::paint(&frame, painter->frames);
        gst_video_frame_unmap(&frame);
    }
    // Counts the frame even if it could not be mapped or painted, so the ball's place follows the
    // number of frames sent.
    ++painter->frames;
    return GST_PAD_PROBE_OK;
}

} // namespace

bool TestBall::paint(GstVideoFrame *frame, quint64 frameNumber)
{
    if (!hasPlainLumaPlane(frame->info))
        return false;
    const int width = GST_VIDEO_FRAME_WIDTH(frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(frame);
    auto *luma = static_cast<guint8 *>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0);
    if (width < 2 * kRadius || height < 2 * kRadius)
        return false;

    const double angle = 2 * std::numbers::pi * double(frameNumber) / kFramesPerTurn;
    // The sine is scaled to 0..1 and then to the range that keeps the whole disc inside. At a
    // width of 1280, frame 0 gives x = 20 + 0.5 * 1240 = 640 and frame 50, a quarter turn, gives
    // 1260.
    const double x = kRadius + (0.5 + 0.5 * std::sin(angle)) * (width - 2 * kRadius);
    const double y = kRadius + (0.5 + 0.5 * std::sin(angle * std::numbers::sqrt2)) * (height - 2 * kRadius);
    // The corner is always outside the ball (its centre keeps a radius from each edge): black as the frame is.
    const int background = luma[0];
    const int foreground = background == 0 ? 255 : 235; // white in the frame's range, full or limited

    const int firstRow = std::max(0, int(std::ceil(y - kRadius)));
    const int lastRow = std::min(height - 1, int(std::floor(y + kRadius)));
    for (int row = firstRow; row <= lastRow; ++row) {
        const double dy = row - y;
        // Half the disc's width on this row: 20 through the centre, and sqrt(400 - 144) = 16 at 12
        // rows from it.
        const int halfChord = int(std::rint(std::sqrt(std::max(0.0, kRadius * kRadius - dy * dy))));
        // As videotestsrc does: the span's ends are truncated towards zero.
        const int from = int(std::max(0.0, x - halfChord));
        // The end is exclusive, hence the added one: x = 640 with a half chord of 16 covers
        // columns 624 to 656.
        const int to = int(std::min(double(width), x + halfChord + 1));
        guint8 *line = luma + qsizetype(row) * stride;
        for (int column = from; column < to; ++column) {
            const double dx = column - x;
            // The edge fades over two pixels. One pixel inside it gives 0.5 and alpha 128, so 235
            // on 16 becomes 126; from two pixels inwards alpha is clamped to 255, and outside the
            // circle to 0. Chroma needs no change, as black and white are both neutral.
            const double inside = (kRadius - std::sqrt(dx * dx + dy * dy)) * 0.5;
            const int alpha = std::clamp(int(std::floor(256 * inside)), 0, 255);
            line[column] = guint8(divideBy255(foreground * alpha + background * (255 - alpha)));
        }
    }
    return true;
}

GstElement *TestBall::makeSource()
{
    GstElement *source = gst_element_factory_make("videotestsrc", nullptr);
    if (!source)
        return nullptr;
    g_object_set(source, "is-live", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "pattern", "black");
    GstPad *pad = gst_element_get_static_pad(source, "src");
    // The probe needs downstream events as well as buffers, since the caps arrive as an event.
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &paintEachFrame, new Painter, [](gpointer data) { delete static_cast<Painter *>(data); });
    gst_object_unref(pad);
    return source;
}
