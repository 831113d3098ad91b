#include <QImage>
#include <QtTest>

#include <gst/gst.h>

#include "platform/media/gst_post.h"
#include "platform/media/media_runtime.h"
#include "platform/media/still_frame_encoder.h"
#include "support/test_source_frame.h"

namespace {

constexpr GstClockTime kTimeout = 5 * GST_SECOND;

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
        const SampleRef early = testSourceFrame("ball", 3, 640, 360);
        const SampleRef later = testSourceFrame("ball", 12, 640, 360);
        const SampleRef smaller = testSourceFrame("ball", 5, 320, 240);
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
