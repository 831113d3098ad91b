// Cost of one camera monitoring step at 1080p30: telemetry over four viewers' statistics, the picture reduced to
// 96 pixels' width in grey, the comparison inside the motion area and twelve danger zones, and the detector.
// Measured with the picture taken in four ways: a raw RGB frame already in memory, the platform's PNG still frame
// (capture and decode), the preview's last frame converted to 96x54 by GStreamer, and that frame's I420 planes. Prints median wall and UI-thread
// CPU milliseconds, and the ratio to the baseline: copying one 1080p RGB32 frame.
//
// Release build on the 8-core development machine (shared), December 2026: baseline 0.58 ms; step from the preview's
// last I420 frame 1.1 ms; from a raw 1080p RGB frame 1.24 ms (reduction 1.21 ms, the maths 0.03 ms); GStreamer's
// conversion to 96x54 3.4 ms wall, 0.47 ms on the calling thread; the PNG still frame 31 ms on the worker plus
// 8.4 ms to decode on the UI thread. Only the raw paths stay under the 5 ms goal. Again with the frame read through
// VideoFrameSink::readLastFrame, the camera's own path (load average 44): 0.96 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <gst/gst.h>
#include <gst/video/video.h>

#include "platform/media/media_runtime.h"
#include "platform/media/video_frame_sink.h"
#include "services/monitoring/monitor_event_detector.h"
#include "services/monitoring/monitoring_step.h"

namespace {

constexpr int kRuns = 40;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Figure
{
    double wall = 0;
    double cpu = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figure measure(const std::function<void()> &work)
{
    std::vector<double> walls, cpus;
    for (int i = 0; i < kRuns; ++i) {
        const double w = wallMs(), c = threadCpuMs();
        work();
        walls.push_back(wallMs() - w);
        cpus.push_back(threadCpuMs() - c);
    }
    return {median(walls), median(cpus)};
}

QImage noisyFrame(unsigned seed)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(random() & 0xff, random() & 0xff, random() & 0xff);
    }
    return image;
}

QList<std::optional<QList<QVariantMap>>> viewers(int sample)
{
    QList<std::optional<QList<QVariantMap>>> peers;
    for (int viewer = 0; viewer < 4; ++viewer) {
        peers.append(QList<QVariantMap>{
            {{"type", "outbound-rtp"}, {"kind", "video"}, {"bytesSent", qulonglong(sample) * 2'500'000},
                {"framesSent", qulonglong(sample) * 150}, {"packetsSent", 812u}},
            {{"type", "outbound-rtp"}, {"kind", "audio"}, {"bytesSent", qulonglong(sample) * 40'000}},
            {{"type", "inbound-rtp"}, {"kind", "audio"}, {"audioLevel", 0.0}, {"bytesReceived", 100u}},
            {{"type", "transport"}, {"bytesSent", qulonglong(sample) * 2'540'000}},
            {{"type", "media-source"}, {"kind", "audio"}, {"audioLevel", 0.1},
                {"totalAudioEnergy", sample * 0.05}, {"totalSamplesDuration", sample * 5.0}},
        });
    }
    return peers;
}

StreamVideoSettings twelveZones()
{
    StreamVideoSettings::Fields fields;
    fields.motionRegionLeft = 0.1;
    fields.motionRegionWidth = 0.8;
    fields.dangerZoneEnabled = true;
    for (int i = 0; i < StreamVideoSettings::kMaxDangerZones; ++i)
        fields.dangerZones.append(StreamVideoZone((i % 4) * 0.25, (i / 4) * 0.33, 0.25, 0.33));
    return StreamVideoSettings(fields);
}

// One step the way the camera runs it, once the picture is there.
struct Stepper
{
    MonitoringStep step;
    MonitorEventDetector detector{0.5, 0.5};
    StreamVideoSettings settings = twelveZones();
    int sample = 0;

    void run(std::optional<MotionFrameSample> frame)
    {
        ++sample;
        MonitoringInput input;
        input.peerReports = viewers(sample);
        input.frame = std::move(frame);
        input.meterSoundLevel = 0.1;
        input.imageSettings = settings;
        input.quality = QStringLiteral("Good");
        input.now = Timestamp::now().addMilliseconds(sample * 5000);
        step.run(input, &detector);
    }
};

using SampleRef = std::unique_ptr<GstSample, decltype(&gst_sample_unref)>;

SampleRef lastSample(GstElement *appsink)
{
    GstSample *sample = nullptr;
    g_object_get(appsink, "last-sample", &sample, nullptr);
    return {sample, gst_sample_unref};
}

// The last frame converted by GStreamer to 96x54 BGRx; the reduction to grey then averages nothing.
std::optional<MotionFrameSample> smallRawFrame(GstElement *appsink)
{
    SampleRef sample = lastSample(appsink);
    if (!sample)
        return std::nullopt;
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=BGRx,width=96,height=54");
    GstSample *small = gst_video_convert_sample(sample.get(), caps, GST_SECOND, nullptr);
    gst_caps_unref(caps);
    if (!small)
        return std::nullopt;
    std::optional<MotionFrameSample> result;
    GstMapInfo map;
    GstBuffer *buffer = gst_sample_get_buffer(small);
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        result = MotionFrameSample::fromImage(QImage(map.data, 96, 54, 96 * 4, QImage::Format_RGB32));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(small);
    return result;
}

// The last raw frame of the preview sink, read in place and reduced from its I420 planes, as the camera does.
std::optional<MotionFrameSample> rawPlanesFrame(const VideoFrameSink &sink)
{
    std::optional<MotionFrameSample> result;
    sink.readLastFrame([&result](const VideoFrameSink::I420View &frame) {
        const MotionFrameSample::I420Planes planes{frame.width, frame.height, frame.planes[0], frame.planes[1],
            frame.planes[2], frame.strides[0], frame.strides[1], frame.strides[2],
            frame.bt601 ? MotionFrameSample::I420Planes::Matrix::bt601 : MotionFrameSample::I420Planes::Matrix::bt709,
            frame.fullRange};
        result = MotionFrameSample::fromI420(planes);
    });
    return result;
}

void print(const char *name, const Figure &figure, double baseline)
{
    std::printf("%-58s %8.2f ms wall %8.2f ms cpu   x%.1f\n", name, figure.wall, figure.cpu, figure.cpu / baseline);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MediaRuntime::ensureInitialized();

    const QImage frames[2] = {noisyFrame(1), noisyFrame(2)};
    int which = 0;
    QImage copy;
    const Figure baseline = measure([&] { copy = frames[which++ % 2].copy(); });

    Stepper raw;
    const Figure rawStep = measure([&] { raw.run(MotionFrameSample::fromImage(frames[which++ % 2])); });
    Stepper reduceOnly;
    const Figure reduce = measure([&] { (void)MotionFrameSample::fromImage(frames[which++ % 2]); });

    // A live 1080p30 test picture that moves, into the platform's preview sink.
    VideoFrameSink sink;
    GstElement *source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    if (!source || !filter) {
        std::fprintf(stderr, "no test source\n");
        return 1;
    }
    g_object_set(source, "is-live", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "pattern", "ball");
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=I420,width=1920,height=1080,framerate=30/1");
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstElement *pipeline = gst_pipeline_new("bench");
    gst_bin_add_many(GST_BIN(pipeline), source, filter, GST_ELEMENT(gst_object_ref(sink.element())), nullptr);
    if (!gst_element_link_many(source, filter, sink.element(), nullptr)) {
        std::fprintf(stderr, "cannot link the test source\n");
        return 1;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    QElapsedTimer waited;
    waited.start();
    while (sink.framesReceived() < 10 && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    std::vector<QByteArray> pngs;
    const Figure capture = measure([&] {
        QEventLoop loop;
        sink.captureStillFrame([&](const QByteArray &png, QSize) {
            pngs.push_back(png);
            loop.quit();
        });
        loop.exec();
    });
    if (pngs.empty() || pngs.front().isEmpty()) {
        std::fprintf(stderr, "no still frame\n");
        return 1;
    }
    Stepper fromPng;
    size_t next = 0;
    const Figure pngStep = measure([&] { fromPng.run(MotionFrameSample::decode(pngs[next++ % pngs.size()])); });

    Stepper small;
    const Figure smallStep = measure([&] { small.run(smallRawFrame(sink.element())); });
    Stepper planes;
    const Figure planesStep = measure([&] { planes.run(rawPlanesFrame(sink)); });

    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);

    std::printf("monitoring step at 1080p30, median of %d runs (cpu = this thread's CPU time)\n", kRuns);
    print("baseline: copy one 1080p RGB32 frame", baseline, baseline.cpu);
    print("reduce a raw 1080p frame to 96x54 grey", reduce, baseline.cpu);
    print("step from a raw 1080p frame (reduction included)", rawStep, baseline.cpu);
    print("PNG still frame capture (worker thread; wall only)", {capture.wall, capture.wall}, baseline.cpu);
    print("step from that PNG (decode included)", pngStep, baseline.cpu);
    print("step from the last frame converted to 96x54 by GStreamer", smallStep, baseline.cpu);
    print("step from the last frame's I420 planes (reduction included)", planesStep, baseline.cpu);
    std::printf("goal: under 5 ms of CPU per step, capture included\n");
    return 0;
}
