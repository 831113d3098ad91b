#include <QImage>
#include <QtTest>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "platform/media/gst_post.h"
#include "platform/media/media_runtime.h"
#include "platform/media/still_frame_encoder.h"

namespace {

constexpr GstClockTime kTimeout = 5 * GST_SECOND;

// The `index`th frame (from 0) of the test source's moving ball, I420 as a preview has it.
SampleRef testFrame(int index, int width, int height)
{
    const QByteArray description = QStringLiteral("videotestsrc pattern=ball num-buffers=%1 ! "
                                                  "video/x-raw,format=I420,width=%2,height=%3 ! appsink name=out sync=false")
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

// A sample that is no picture: sound.
SampleRef soundSample()
{
    GstCaps *caps = gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1");
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, 960, nullptr);
    SampleRef sample = adoptSample(gst_sample_new(buffer, caps, nullptr, nullptr));
    gst_buffer_unref(buffer);
    gst_caps_unref(caps);
    return sample;
}

// The picture as an encoder of its own at zlib's default level gives it.
QImage reference(const SampleRef &frame)
{
    StillFrameEncoder own(6);
    QString error;
    return QImage::fromData(own.encode(frame.get(), kTimeout, &error), "PNG");
}

} // namespace

class TestStillFrameEncoder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { MediaRuntime::ensureInitialized(); }

    /// One kept encoder through changing frames, a size change and a sample it cannot encode: each picture is the
    /// frame's own, never one left from before, and a failure leaves the encoder usable.
    void aKeptEncoderGivesEachFrameItsOwnPicture()
    {
        const SampleRef early = testFrame(3, 640, 360);
        const SampleRef later = testFrame(12, 640, 360);
        const SampleRef smaller = testFrame(5, 320, 240);
        QVERIFY(early && later && smaller);
        QVERIFY(reference(early) != reference(later)); // the ball has moved

        StillFrameEncoder encoder(1);
        struct Step
        {
            const char *name;
            SampleRef frame;
            bool encodes;
        };
        const Step steps[] = {
            { "early", early, true },
            { "later", later, true },
            { "early again", early, true },
            { "smaller", smaller, true },
            { "sound", soundSample(), false },
            { "later after the failure", later, true },
        };
        for (const Step &step : steps) {
            QString error;
            const QByteArray png = encoder.encode(step.frame.get(), kTimeout, &error);
            if (!step.encodes) {
                QVERIFY2(png.isEmpty(), qPrintable(QStringLiteral("%1: %2 bytes, %3").arg(step.name).arg(png.size()).arg(QImage::fromData(png, "PNG").width())));
                QVERIFY2(!error.isEmpty(), step.name);
                continue;
            }
            QVERIFY2(png.startsWith("\x89PNG"), qPrintable(QStringLiteral("%1: %2").arg(step.name, error)));
            QCOMPARE(QImage::fromData(png, "PNG"), reference(step.frame));
        }
    }
};

QTEST_GUILESS_MAIN(TestStillFrameEncoder)
#include "tst_still_frame_encoder.moc"
