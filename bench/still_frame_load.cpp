// Cost of the camera's still frame, the PNG picture sent twice a second to every LAN and watch-display viewer, at
// 720p: made small (the effort kept pictures use) and made fast (the effort the broadcast uses), on the test
// source's moving ball and on noise, the worst case of a dim camera's picture. Prints the median CPU milliseconds
// of all threads per picture, its size, and the ratio fast / small, with the encode of one frame to raw RGB by the
// same GStreamer conversion as the baseline.
//
// RelWithDebInfo on the 8-core development machine, pinned to two cores, 16 December 2026 (two runs): the ball made
// small 19.4–20.1 ms / 6.8 KB, fast with a kept encoder 9.3–9.8 ms / 21.6 KB (fast kept / small 0.48); noise made
// small 272–298 ms / 1.34 MB, fast with a kept encoder 44–47 ms / 1.40 MB (0.15–0.17); fast with an encoder made
// for the picture costs 2 ms more on the ball and 40 ms more on noise, the first touch of its new buffers' pages.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include <memory>

#include <gst/gst.h>
#include <gst/video/video.h>

#include "platform/media/media_runtime.h"
#include "platform/media/gst_post.h"
#include "platform/media/still_frame_encoder.h"
#include "support/test_source_frame.h"

namespace {

constexpr int kRuns = 15;

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figure
{
    double cpuMs = 0;
    qsizetype bytes = 0;
};

// `kept`: one encoder for every picture, as the broadcast has; else one made for each picture, as a kept picture has.
Figure measure(const SampleRef &frame, int compressionLevel, bool kept)
{
    std::vector<double> cpus;
    qsizetype bytes = 0;
    auto encoder = std::make_unique<StillFrameEncoder>(compressionLevel);
    for (int run = 0; run < kRuns; ++run) {
        const double started = processCpuMs();
        if (!kept)
            encoder = std::make_unique<StillFrameEncoder>(compressionLevel);
        QString error;
        bytes = encoder->encode(frame.get(), 2 * GST_SECOND, &error).size();
        if (!kept)
            encoder.reset();
        cpus.push_back(processCpuMs() - started);
    }
    return {median(cpus), bytes};
}

double rawBaselineMs(const SampleRef &frame)
{
    GstCaps *rgb = gst_caps_from_string("video/x-raw,format=RGB");
    std::vector<double> cpus;
    for (int run = 0; run < kRuns; ++run) {
        const double started = processCpuMs();
        if (GstSample *converted = gst_video_convert_sample(frame.get(), rgb, GST_SECOND, nullptr))
            gst_sample_unref(converted);
        cpus.push_back(processCpuMs() - started);
    }
    gst_caps_unref(rgb);
    return median(cpus);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MediaRuntime::ensureInitialized();
    bool complete = true;
    for (const char *pattern : {"ball", "snow"}) {
        const SampleRef frame = testSourceFrame(pattern, 9, 1280, 720);
        if (!frame) {
            std::fprintf(stderr, "no frame of the test source\n");
            return 1;
        }
        const double baseline = rawBaselineMs(frame);
        const Figure small = measure(frame, 6, false);
        const Figure fastEach = measure(frame, 1, false);
        const Figure fast = measure(frame, 1, true);
        complete = complete && small.bytes > 0 && fast.bytes > 0;
        std::printf("%-5s raw RGB %.1f ms | small, own encoder %.1f ms %lld bytes | fast, own encoder %.1f ms | "
                    "fast, kept encoder %.1f ms %lld bytes | fast kept / small %.2f, small / raw %.1f, fast kept / "
                    "raw %.1f\n",
                    pattern, baseline, small.cpuMs, (long long)small.bytes, fastEach.cpuMs, fast.cpuMs,
                    (long long)fast.bytes, fast.cpuMs / small.cpuMs, small.cpuMs / baseline, fast.cpuMs / baseline);
    }
    return complete ? 0 : 1;
}
