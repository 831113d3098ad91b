/*
 * Starts real captures on the built-in test camera and tone and checks what they deliver: picture
 * size and pixels, sound level, device choice, and the answers to calls that must be refused. Each
 * capturing test makes its own CapturePipeline, waits with the event loop running until its
 * preview or level signals show life, and only then compares. The request for the test source and
 * the number of test cameras are static settings shared by the tests, so a test that changes one
 * sets it back. The ball test needs no pipeline: it pulls single frames from two sources and
 * compares them through pixelsOf().
 */
#include <cmath>

#include <QImage>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <map>

#include "platform/media/capture_pipeline.h"
#include "platform/media/media_devices.h"
#include "platform/media/media_runtime.h"
#include "platform/media/video_frame_sink.h"
#include "support/test_source_frame.h"

#include <gst/video/video.h>

class TestCapturePipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPluginTheEngineNeedsIsInstalled();
    void profilesFollowTheStreamQuality_data();
    void profilesFollowTheStreamQuality();
    void capturesAtTheProfileSizeWithStillFrameInTime_data();
    void capturesAtTheProfileSizeWithStillFrameInTime();
    /// A picture made fast has the same pixels as one made small.
    void stillFrameEffortsGiveTheSamePicture();
    void microphoneLevelIsMeasured();
    void deviceIdsAreCheckedAgainstTheList();
    void noCameraIsAStartFailureNotATestPattern();
    void cameraSwitchKeepsTheStreamRunning();
    void zoomFocusAndTorchAreNotSupportedOnTheTestSource();
    void cameraReleasedThenReopenedAtTheSameProfile();
    void testCameraShowsVideotestsrcsBall_data();
    /// The test camera's ball, painted on a black frame, is videotestsrc's ball pixel for pixel, frame by frame.
    void testCameraShowsVideotestsrcsBall();
};

namespace {

// The picture's pixels, plane by plane, without the padding at the ends of rows.
QByteArray pixelsOf(const SampleRef &sample)
{
    // An empty result stands for every failure: no sample, caps that are not raw video, or a
    // buffer that cannot be mapped. A caller comparing two results must therefore check that one
    // is not empty, or two failures would count as a match.
    GstVideoInfo info;
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
    GstVideoFrame frame;
    if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()))
        || !gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return {};
    QByteArray pixels;
    for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(&frame); ++plane) {
        // A plane may hold several components, and the first is enough to measure it because the
        // pixel stride covers the interleaved ones. For NV12 at 640x360 the second plane has 320
        // samples of stride 2, so 640 bytes a row, in 180 rows.
        gint components[GST_VIDEO_MAX_COMPONENTS];
        gst_video_format_info_component(info.finfo, plane, components);
        const int rowBytes = GST_VIDEO_FRAME_COMP_WIDTH(&frame, components[0])
                             * GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, components[0]);
        const auto *data = static_cast<const char *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
        // Rows are copied one at a time because the stride can exceed the row's bytes, and the
        // bytes between hold no picture. A GRAY8 row 333 pixels wide has a default stride of 336,
        // so three bytes are left out of each row.
        for (int row = 0; row < GST_VIDEO_FRAME_COMP_HEIGHT(&frame, components[0]); ++row)
            pixels.append(data + qsizetype(row) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane), rowBytes);
    }
    // The bytes were copied by append(), so the result stays valid once the frame is unmapped.
    gst_video_frame_unmap(&frame);
    return pixels;
}

} // namespace

void TestCapturePipeline::everyPluginTheEngineNeedsIsInstalled()
{
    // Catches a package missing from scripts/install-deps.sh.
    const QStringList missing = MediaRuntime::missingPlugins();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
}

void TestCapturePipeline::profilesFollowTheStreamQuality_data()
{
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("label");
    QTest::newRow("dataSaver") << "dataSaver" << QSize(640, 360) << 15 << "Data saver 360p/15fps";
    QTest::newRow("high") << "high" << QSize(1920, 1080) << 30 << "High 1080p/30fps";
    QTest::newRow("balanced") << "balanced" << QSize(1280, 720) << 24 << "Balanced 720p/24fps";
    // A name that is not known gives the balanced profile rather than an error, and names match
    // only in their exact case, as the next row shows.
    QTest::newRow("unknown is balanced") << "ultra" << QSize(1280, 720) << 24 << "Balanced 720p/24fps";
    QTest::newRow("case matters") << "DATASAVER" << QSize(1280, 720) << 24 << "Balanced 720p/24fps";
}

void TestCapturePipeline::profilesFollowTheStreamQuality()
{
    QFETCH(QString, quality);
    QFETCH(QSize, size);
    QFETCH(int, fps);
    QFETCH(QString, label);
    const CaptureProfile profile = CaptureProfile::forStreamQuality(quality);
    QCOMPARE(QSize(profile.width, profile.height), size);
    QCOMPARE(profile.framesPerSecond, fps);
    QCOMPARE(profile.label, label);
}

void TestCapturePipeline::capturesAtTheProfileSizeWithStillFrameInTime_data()
{
    QTest::addColumn<QString>("quality");
    QTest::newRow("dataSaver") << "dataSaver";
    QTest::newRow("balanced") << "balanced";
    QTest::newRow("high") << "high";
}

void TestCapturePipeline::capturesAtTheProfileSizeWithStillFrameInTime()
{
    QFETCH(QString, quality);
    const CaptureProfile profile = CaptureProfile::forStreamQuality(quality);
    CapturePipeline capture;
    QVERIFY2(capture.start(profile), qPrintable(capture.errorString()));
    QCOMPARE(capture.videoDeviceId(), MediaDevices::kTestVideoId);
    // The signal carries the picture's size, which is the spy's first argument below.
    QSignalSpy first(capture.previewSink(), &VideoFrameSink::firstFrameReceived);
    QVERIFY(first.wait(kTestWaitBackstopMs));
    QCOMPARE(first.first().first().toSize(), QSize(profile.width, profile.height));

    QByteArray png;
    QSize reported;
    bool done = false;
    bool onUiThread = false;
    QElapsedTimer timer;
    timer.start();
    // The callback writes to this function's locals by reference. It sets done last, so once the
    // wait below sees it the other three are filled in.
    capture.previewSink()->captureStillFrame([&](const QByteArray &bytes, QSize size) {
        png = bytes;
        reported = size;
        onUiThread = QThread::currentThread() == qApp->thread();
        done = true;
    });
    QTRY_VERIFY(done);
    // The time covers taking the frame, encoding it, delivering the callback and the polling of
    // the wait above, not the encoding alone.
    QVERIFY2(timer.elapsed() < 900, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(onUiThread);
    // This is the start of the PNG signature. The hex escape ends after 89 because P is not a hex
    // digit.
    QVERIFY(png.startsWith("\x89PNG"));
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.size(), QSize(profile.width, profile.height));
    QCOMPARE(reported, image.size());
}

void TestCapturePipeline::stillFrameEffortsGiveTheSamePicture()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("balanced"))));
    QSignalSpy first(capture.previewSink(), &VideoFrameSink::firstFrameReceived);
    QVERIFY(first.wait(kTestWaitBackstopMs));
    // One frame is held for both encodings. The source keeps moving, so asking for the last frame
    // twice could give two different pictures.
    const SampleRef frame = capture.previewSink()->lastFrame();
    QVERIFY(frame);
    std::map<VideoFrameSink::PngEffort, QByteArray> pictures;
    for (const auto effort : { VideoFrameSink::PngEffort::Small, VideoFrameSink::PngEffort::Fast }) {
        bool done = false;
        // Both captured locals must outlive the callback, and done lives for one round of the loop
        // only, so each encoding is waited for before the next begins.
        VideoFrameSink::encodePng(frame, &capture, [&](const QByteArray &png, QSize) {
            pictures[effort] = png;
            done = true;
        }, effort);
        QTRY_VERIFY(done);
        QVERIFY(pictures[effort].startsWith("\x89PNG"));
    }
    const QImage small = QImage::fromData(pictures[VideoFrameSink::PngEffort::Small], "PNG");
    const QImage fast = QImage::fromData(pictures[VideoFrameSink::PngEffort::Fast], "PNG");
    QVERIFY(!small.isNull());
    QCOMPARE(fast, small);
    // Different files with equal pixels show that the effort really reached the encoder. Without
    // this check an ignored effort would pass the comparison above.
    QVERIFY(pictures[VideoFrameSink::PngEffort::Fast] != pictures[VideoFrameSink::PngEffort::Small]);
}

void TestCapturePipeline::microphoneLevelIsMeasured()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    QSignalSpy levels(&capture, &CapturePipeline::audioLevelMeasured);
    QSignalSpy rmsLevels(&capture, &CapturePipeline::audioRmsDbfsMeasured);
    QTRY_VERIFY(levels.size() >= 5);
    // The test tone is a sine at 0.3 of full scale: peak 0.3, RMS 0.3/sqrt(2), i.e. -13.5 dBFS.
    QVERIFY2(qAbs(capture.audioLevel() - 0.3) < 0.05, qPrintable(QString::number(capture.audioLevel())));
    QVERIFY(rmsLevels.size() >= 4);
    const double rmsDbfs = rmsLevels.last().at(0).toDouble();
    // The expected value is 20 * log10(0.2121) = -13.47, so anything between about -13.97 and
    // -12.97 dBFS passes.
    QVERIFY2(qAbs(rmsDbfs - 20 * std::log10(0.3 / std::sqrt(2.0))) < 0.5, qPrintable(QString::number(rmsDbfs)));
    QVERIFY(capture.totalSamplesDuration() >= 0.4);
    QVERIFY(capture.totalAudioEnergy() > 0);
}

void TestCapturePipeline::deviceIdsAreCheckedAgainstTheList()
{
    const QList<MediaDeviceInfo> devices = MediaDevices::enumerate();
    // With the test source the list is one camera followed by one microphone. The last start below
    // relies on that order when it takes its ids from positions 0 and 1.
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.at(0).kind, MediaDevices::kVideoInput);
    QVERIFY(!devices.at(0).label.isEmpty());

    CapturePipeline capture;
    QVERIFY(!capture.start(CaptureProfile(), QStringLiteral("/dev/video0")));
    QCOMPARE(capture.errorString(), QStringLiteral("Camera not available"));
    QVERIFY(!capture.isRunning());
    // The empty camera id is accepted as no particular choice, so the microphone is what fails
    // here.
    QVERIFY(!capture.start(CaptureProfile(), {}, QStringLiteral("../../etc/passwd")));
    QCOMPARE(capture.errorString(), QStringLiteral("Microphone not available"));
    // The same object starts after two refusals, so a refused start must leave nothing behind that
    // blocks a later one.
    QVERIFY(capture.start(CaptureProfile(), devices.at(0).deviceId, devices.at(1).deviceId));
}

void TestCapturePipeline::noCameraIsAStartFailureNotATestPattern()
{
    // This machine has no camera; without the test source asked for, capture must not fall back to one.
    MediaRuntime::requestTestSource(false);
    // The list is read while the test source is off, so a camera found here is a real one.
    const QList<MediaDeviceInfo> devices = MediaDevices::enumerate();
    const bool hasCamera = std::any_of(devices.begin(), devices.end(),
                                       [](const MediaDeviceInfo &d) { return d.kind == MediaDevices::kVideoInput; });
    CapturePipeline capture;
    const bool started = capture.start(CaptureProfile());
    // Set back before anything can leave the function: QSKIP and a failed QVERIFY both return at
    // once, and the later tests would then run without their test source.
    MediaRuntime::requestTestSource(true);
    if (hasCamera)
        QSKIP("this computer has a camera");
    QVERIFY(!started);
    QCOMPARE(capture.errorString(), QStringLiteral("No camera found"));
}

void TestCapturePipeline::cameraSwitchKeepsTheStreamRunning()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    QTRY_VERIFY(capture.previewSink()->framesReceived() > 3);
    QVERIFY(!capture.switchCamera(QStringLiteral("no-such-camera")));
    QVERIFY(capture.switchCamera(MediaDevices::kTestVideoId));
    // The count is read after the switch, so the pictures waited for next came through after it
    // and not from before.
    const quint64 after = capture.previewSink()->framesReceived();
    QTRY_VERIFY(capture.previewSink()->framesReceived() > after + 5);
    QCOMPARE(capture.previewSink()->frameSize(), QSize(640, 360));
}

void TestCapturePipeline::zoomFocusAndTorchAreNotSupportedOnTheTestSource()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    // The capture is running here, so each false answer comes from what the source can do and not
    // from a missing camera.
    QVERIFY(!capture.setZoom(2.0));
    QVERIFY(!capture.setFocusPoint(0.5, 0.5));
    QVERIFY(!capture.setExposurePoint(0.5, 0.5));
    QVERIFY(!capture.setTorch(true));
}

void TestCapturePipeline::cameraReleasedThenReopenedAtTheSameProfile()
{
    // The second camera is there to be switched to; the number of microphones does not follow it.
    MediaDevices::setTestCameraCount(2);
    const QList<MediaDeviceInfo> cameras = MediaDevices::enumerate(MediaDevices::kVideoInput);
    QCOMPARE(cameras.size(), 2);
    QCOMPARE(cameras.at(1).deviceId, MediaDevices::kSecondTestVideoId);
    QCOMPARE(MediaDevices::enumerate(MediaDevices::kAudioInput).size(), 1);

    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    QTRY_VERIFY(capture.previewSink()->framesReceived() > 3);
    QVERIFY(!capture.openCamera(MediaDevices::kSecondTestVideoId)); // one camera at a time
    QVERIFY(capture.releaseCamera());
    QVERIFY(!capture.hasCamera());
    // With no camera held there is nothing to release, and the second call says so.
    QVERIFY(!capture.releaseCamera());
    // A pause without a camera: no pictures, but the pipeline keeps running.
    QTest::qWait(300);
    // Read after the first 300 ms so that pictures already on their way have arrived. At 15 fps
    // the next 300 ms would bring four or five more from a live camera, so allowing one late
    // picture still tells the two apart.
    const quint64 during = capture.previewSink()->framesReceived();
    QTest::qWait(300);
    QVERIFY(capture.previewSink()->framesReceived() <= during + 1);
    QVERIFY(capture.isRunning());
    QVERIFY(!capture.openCamera(QStringLiteral("no-such-camera")));
    QVERIFY(capture.openCamera(MediaDevices::kSecondTestVideoId));
    QCOMPARE(capture.videoDeviceId(), MediaDevices::kSecondTestVideoId);
    // The count carries on over the pause, so more than ten above the paused value can only come
    // from the reopened camera.
    QTRY_VERIFY(capture.previewSink()->framesReceived() > during + 10);
    QCOMPARE(capture.previewSink()->frameSize(), QSize(640, 360));
    MediaDevices::setTestCameraCount(1);
}

void TestCapturePipeline::testCameraShowsVideotestsrcsBall_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("caps");
    const QString caps = QStringLiteral("video/x-raw,format=%1,width=%2,height=%3");
    QTest::newRow("first frame, 720p") << 0 << caps.arg("I420").arg(1280).arg(720);
    QTest::newRow("frame 37, 720p") << 37 << caps.arg("I420").arg(1280).arg(720);
    QTest::newRow("frame 150, 360p NV12") << 150 << caps.arg("NV12").arg(640).arg(360);
    QTest::newRow("frame 233, 1080p") << 233 << caps.arg("I420").arg(1920).arg(1080);
    // Odd sides make the row padding and the rounding of the ball's position matter, which the
    // even sizes do not.
    QTest::newRow("frame 61, odd size, grey") << 61 << caps.arg("GRAY8").arg(333).arg(101);
}

void TestCapturePipeline::testCameraShowsVideotestsrcsBall()
{
    QFETCH(int, frame);
    QFETCH(QString, caps);
    QString chosen;
    // The empty id asks for the default camera, which is the test camera while the test source is
    // requested.
    GstElement *camera = MediaDevices::createSource(MediaDevices::kVideoInput, {}, &chosen);
    QVERIFY(camera);
    GstElement *reference = gst_element_factory_make("videotestsrc", nullptr);
    // The pattern is set by its name, which GStreamer turns into the enum value, so no number of
    // the plugin's own is needed here.
    gst_util_set_object_arg(G_OBJECT(reference), "pattern", "ball");
    const QByteArray expected = pixelsOf(nthSourceFrame(reference, frame, caps));
    const QByteArray painted = pixelsOf(nthSourceFrame(camera, frame, caps));
    QVERIFY(!expected.isEmpty());
    // The loop below indexes both arrays by the expected size, so the sizes must agree before it
    // runs.
    QCOMPARE(painted.size(), expected.size());
    qsizetype differing = 0;
    qsizetype first = -1;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (painted[i] != expected[i]) {
            ++differing;
            if (first < 0)
                first = i;
        }
    }
    // The offset counts bytes in plane order without padding. In I420 at 1280x720 the first 921600
    // bytes are brightness, so a first difference at or beyond that lies in the colour planes.
    if (differing > 0)
        qWarning() << differing << "pixel bytes differ, the first at" << first;
    QCOMPARE(differing, 0);
}

// QImage and the event loop work without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestCapturePipeline)
#include "tst_capture_pipeline.moc"
