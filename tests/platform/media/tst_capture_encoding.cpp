// The capture encodes only while a feed takes its stream: an unwatched camera spends nothing on its encoders, a
// first feed gets a decodable picture at once, and the last feed's removal stops the encoders again.
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "platform/media/capture_pipeline.h"
#include "platform/media/encoded_feed.h"
#include "platform/media/video_frame_sink.h"

namespace {

// A feed into a pipeline of its own that takes and discards what it is given, as a viewer's peer would take it.
struct DiscardingFeed
{
    GstElement *pipeline = nullptr;
    std::shared_ptr<EncodedFeed> feed;

    DiscardingFeed()
    {
        pipeline = gst_parse_launch("appsrc name=video is-live=true format=time ! fakesink sync=false async=false "
                                    "appsrc name=audio is-live=true format=time ! fakesink sync=false async=false",
                                    nullptr);
        GstElement *video = gst_bin_get_by_name(GST_BIN(pipeline), "video");
        GstElement *audio = gst_bin_get_by_name(GST_BIN(pipeline), "audio");
        feed = std::make_shared<EncodedFeed>(video, audio);
        gst_object_unref(video);
        gst_object_unref(audio);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }

    ~DiscardingFeed()
    {
        feed.reset();
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};

// Waits until the preview has shown `frames` more pictures: the capture ran that long, whatever the machine's load.
bool previewAdvances(CapturePipeline &capture, quint64 frames)
{
    const quint64 target = capture.previewSink()->framesReceived() + frames;
    return QTest::qWaitFor([&] { return capture.previewSink()->framesReceived() >= target; }, kTestWaitBackstopMs);
}

} // namespace

class TestCaptureEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingIsEncodedUntilAFeedComesAndItsFirstPictureIsAKeyFrame();
    void theLastFeedsRemovalStopsTheEncodersAndTheNextFeedRestartsThem();
};

void TestCaptureEncoding::nothingIsEncodedUntilAFeedComesAndItsFirstPictureIsAKeyFrame()
{
    CapturePipeline capture;
    QVERIFY2(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("balanced"))),
             qPrintable(capture.errorString()));
    QSignalSpy levels(&capture, &CapturePipeline::audioLevelMeasured);
    QVERIFY(previewAdvances(capture, 24));
    // The preview and the sound meter run on raw samples; the encoders have been given nothing.
    QTRY_VERIFY(levels.size() >= 3);
    QCOMPARE(capture.encodedVideoFrames(), 0u);
    QCOMPARE(capture.encodedAudioPackets(), 0u);

    DiscardingFeed viewer;
    capture.addFeed(viewer.feed);
    QTRY_VERIFY(viewer.feed->videoFramesPushed() >= 12);
    QTRY_VERIFY(viewer.feed->audioPacketsPushed() >= 10);
    // A feed drops every picture before the first key frame, so none dropped means the encoder began with one
    // (the count read first may be one ahead of the one read after it).
    const quint64 pushed = viewer.feed->videoFramesPushed();
    QVERIFY2(capture.encodedVideoFrames() <= pushed + 1,
             qPrintable(QStringLiteral("%1 encoded, %2 taken").arg(capture.encodedVideoFrames()).arg(pushed)));
    capture.removeFeed(viewer.feed);
}

void TestCaptureEncoding::theLastFeedsRemovalStopsTheEncodersAndTheNextFeedRestartsThem()
{
    CapturePipeline capture;
    QVERIFY2(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))),
             qPrintable(capture.errorString()));
    DiscardingFeed first;
    DiscardingFeed second;
    capture.addFeed(first.feed);
    capture.addFeed(second.feed);
    QTRY_VERIFY(second.feed->videoFramesPushed() >= 5);

    capture.removeFeed(first.feed);
    const quint64 secondHad = second.feed->videoFramesPushed();
    QVERIFY(previewAdvances(capture, 8));
    QVERIFY2(second.feed->videoFramesPushed() > secondHad, "the remaining feed must keep getting pictures");

    capture.removeFeed(second.feed);
    // What was queued before the removal may still come out; after that, nothing.
    QVERIFY(previewAdvances(capture, 8));
    const quint64 video = capture.encodedVideoFrames();
    const quint64 audio = capture.encodedAudioPackets();
    QVERIFY(previewAdvances(capture, 15));
    QCOMPARE(capture.encodedVideoFrames(), video);
    QCOMPARE(capture.encodedAudioPackets(), audio);

    DiscardingFeed next;
    capture.addFeed(next.feed);
    QTRY_VERIFY(next.feed->videoFramesPushed() >= 8);
    QTRY_VERIFY(next.feed->audioPacketsPushed() >= 5);
    const quint64 pushed = next.feed->videoFramesPushed();
    QVERIFY2(capture.encodedVideoFrames() - video <= pushed + 1,
             qPrintable(QStringLiteral("%1 encoded, %2 taken").arg(capture.encodedVideoFrames() - video).arg(pushed)));
    capture.removeFeed(next.feed);
}

QTEST_MAIN(TestCaptureEncoding)
#include "tst_capture_encoding.moc"
