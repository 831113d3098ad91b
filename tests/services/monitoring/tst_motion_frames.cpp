/*
 * Checks how a picture becomes a grey sample 96 pixels wide, and how two samples in a row become a
 * motion score and a danger zone score. The scoring tests build samples by formula and feed them
 * to a MonitoringStep, which keeps the previous frame and the last danger score between calls, so
 * the order of calls decides each result. The decoding tests start earlier, with PNG bytes or I420
 * planes, and read single grey values. The last test checks that the I420 and RGB paths agree
 * closely on a frame from GStreamer.
 */
#include <functional>

#include <QBuffer>
#include <QImage>
#include <QtTest>

#include <gst/gst.h>
#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include "platform/media/media_runtime.h"
#include "services/monitoring/monitoring_step.h"
#include "services/monitoring/motion_difference.h"
#include "services/monitoring/motion_frame_sample.h"

namespace {

constexpr int kW = 96;
constexpr int kH = 54;

// A 96x54 grey frame whose pixel (x, y) is `pixel(x, y)`.
MotionFrameSample frameOf(const std::function<int(int x, int y)> &pixel)
{
    MotionFrameSample frame{kW, kH, QByteArray(kW * kH, '\0')};
    for (int y = 0; y < kH; ++y) {
        // A formula that leaves 0..255 is clamped rather than wrapped; the cast through uchar
        // keeps values above 127 intact where char is signed.
        for (int x = 0; x < kW; ++x)
            frame.grey[y * kW + x] = char(uchar(std::clamp(pixel(x, y), 0, 255)));
    }
    return frame;
}

// A base picture with some texture, so that "no change" is not just two flat frames.
int base(int x, int y)
{
    // Values run from 60 to 149, so the offsets used below (-19 up to +60) stay within 0..255 and
    // clamping never alters a difference that an expected score is worked out from.
    return 60 + (x * 7 + y * 3) % 90;
}

StreamVideoSettings settingsWith(StreamVideoZone motionArea, bool dangerOn, QList<StreamVideoZone> dangerZones)
{
    StreamVideoSettings::Fields fields;
    fields.motionRegionLeft = motionArea.left();
    fields.motionRegionTop = motionArea.top();
    fields.motionRegionWidth = motionArea.width();
    fields.motionRegionHeight = motionArea.height();
    fields.dangerZoneEnabled = dangerOn;
    fields.dangerZones = dangerZones;
    return StreamVideoSettings(fields);
}

// Zones are fractions of the frame: left, top, width, height. At 96 x 54 the bottom right zone
// covers columns 72 to 95 and rows 40 to 53, as its top edge at 0.75 * 54 = 40.5 widens to row 40.
const StreamVideoZone kWholeFrame(0, 0, 1, 1);
const StreamVideoZone kLeftHalf(0, 0, 0.5, 1);
const StreamVideoZone kTopLeftZone(0, 0, 0.25, 0.25);
const StreamVideoZone kBottomRightZone(0.75, 0.75, 0.25, 0.25);

QByteArray pngOf(const QImage &image)
{
    // PNG is lossless, so the decoder gets exactly the painted pixel values. The buffer writes
    // into `bytes`, which has to outlive it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

using PixelFn = std::function<int(int, int)>;
Q_DECLARE_METATYPE(PixelFn)
Q_DECLARE_METATYPE(StreamVideoSettings)
Q_DECLARE_METATYPE(StreamVideoZone)
Q_DECLARE_METATYPE(MotionDifference::PixelRect)

class TestMotionFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameScores_data();
    void frameScores();
    void zoneRectangles_data();
    void zoneRectangles();
    void firstAndMismatchedFramesScoreZero();
    void decoding_data();
    void decoding();
    void rawFrames_data();
    void rawFrames();
    void rawFrameMatchesTheToolkitConversion();
};

// Each row gives the second frame as a formula; the first is always `base`. Two measures explain
// the expected motion: the share of pixels that differ by more than 18 levels, times 1.35, and the
// mean difference divided by 42. The larger one counts, limited to 1. For +40 on the left half
// that is max(0.5 * 1.35, 20 / 42) = max(0.675, 0.476) = 0.675.
void TestMotionFrames::frameScores_data()
{
    QTest::addColumn<PixelFn>("next");
    QTest::addColumn<StreamVideoSettings>("settings");
    QTest::addColumn<double>("motion");
    QTest::addColumn<double>("danger");

    const StreamVideoSettings whole = settingsWith(kWholeFrame, false, {});
    const StreamVideoSettings zones = settingsWith(kWholeFrame, true, {kTopLeftZone, kBottomRightZone});

    QTest::newRow("identical") << PixelFn(base) << whole << 0.0 << 0.0;
    QTest::newRow("+19 everywhere: every pixel changed, 1.35 limited to 1")
        << PixelFn([](int x, int y) { return base(x, y) + 19; }) << whole << 1.0 << 0.0;
    QTest::newRow("-19 everywhere counts the same") << PixelFn([](int x, int y) { return base(x, y) - 19; }) << whole
                                                    << 1.0 << 0.0;
    QTest::newRow("+18 everywhere: no pixel changed, mean only")
        << PixelFn([](int x, int y) { return base(x, y) + 18; }) << whole << 18.0 / 42 << 0.0;
    QTest::newRow("+10 everywhere: mean 10/42") << PixelFn([](int x, int y) { return base(x, y) + 10; }) << whole
                                                << 10.0 / 42 << 0.0;
    QTest::newRow("+40 on the left half: half the pixels changed")
        << PixelFn([](int x, int y) { return base(x, y) + (x < kW / 2 ? 40 : 0); }) << whole << 0.5 * 1.35 << 0.0;
    QTest::newRow("change outside the motion area")
        << PixelFn([](int x, int y) { return base(x, y) + (x >= kW / 2 ? 60 : 0); })
        << settingsWith(kLeftHalf, false, {}) << 0.0 << 0.0;
    // The motion area is also the divisor: all of its 48 columns changed, which gives 1, where the
    // whole frame would give 0.675.
    QTest::newRow("change inside the motion area")
        << PixelFn([](int x, int y) { return base(x, y) + (x < kW / 2 ? 60 : 0); })
        << settingsWith(kLeftHalf, false, {}) << 1.0 << 0.0;
    // The zone starts at row 40, hence 24 x 14 pixels. Over the whole frame their mean is 3360 /
    // 5184 / 42 = 0.015, while the danger score is the zone's own mean, 10 / 42 = 0.24, not halved
    // by the second, quiet zone.
    QTest::newRow("change inside one danger zone scores that zone")
        << PixelFn([](int x, int y) { return base(x, y) + (x >= 72 && y >= 40 ? 10 : 0); }) << zones
        << (24.0 * 14 * 10) / (kW * kH) / 42 << 10.0 / 42;
    QTest::newRow("danger zones switched off score 0")
        << PixelFn([](int x, int y) { return base(x, y) + (x >= 72 && y >= 40 ? 30 : 0); })
        << settingsWith(kWholeFrame, false, {kBottomRightZone}) << 24.0 * 14 / (kW * kH) * 1.35 << 0.0;
    QTest::newRow("change between the danger zones")
        << PixelFn([](int x, int y) { return base(x, y) + (x >= 30 && x < 60 ? 30 : 0); }) << zones
        << 30.0 / kW * 1.35 << 0.0;
}

void TestMotionFrames::frameScores()
{
    QFETCH(PixelFn, next);
    QFETCH(StreamVideoSettings, settings);
    QFETCH(double, motion);
    QFETCH(double, danger);

    // Each row needs a fresh step, since the step remembers the previous frame. The first sample
    // has nothing to be compared with and scores 0, but becomes the reference for the second.
    MonitoringStep step;
    QCOMPARE(step.sampleFrameMotionScore(frameOf(base), settings), 0.0);
    const std::optional<double> score = step.sampleFrameMotionScore(frameOf(next), settings);
    QVERIFY(score.has_value());
    QVERIFY2(qAbs(*score - motion) < 1e-9, qPrintable(QString::number(*score)));
    // The danger score is not returned but left in the step by the last sample, so it is read
    // after the second call.
    QVERIFY2(qAbs(step.dangerZoneScore() - danger) < 1e-9, qPrintable(QString::number(step.dangerZoneScore())));
}

void TestMotionFrames::zoneRectangles_data()
{
    using Rect = MotionDifference::PixelRect;
    QTest::addColumn<StreamVideoZone>("zone");
    QTest::addColumn<Rect>("rect");

    // A rectangle is first column, end column, first row, end row, with the ends excluded: 91 to
    // 96 means columns 91..95.
    QTest::newRow("whole frame") << kWholeFrame << Rect{0, kW, 0, kH};
    QTest::newRow("5% corner still covers pixels") << StreamVideoZone(0.95, 0.95, 0.05, 0.05)
                                                   << Rect{91, 96, 51, 54};
    // The result is that of a zone at left 0.95 and top 0 with sides of 0.05: the sides grow to
    // 5%, and the corner moves until the zone lies within the frame. The rows end at 0.05 * 54 =
    // 2.7, rounded up to 3.
    QTest::newRow("too small and outside: normalised into the frame")
        << StreamVideoZone(1.4, -0.3, 0.001, 0.001) << Rect{91, 96, 0, 3};
    // Starts round down and ends round up, so a partly covered pixel belongs to the zone: columns
    // 9.696 to 9 and 28.896 to 29, rows 5.454 to 5 and 16.254 to 17.
    QTest::newRow("fractional edges widen outwards") << StreamVideoZone(0.101, 0.101, 0.2, 0.2)
                                                     << Rect{9, 29, 5, 17};
}

void TestMotionFrames::zoneRectangles()
{
    QFETCH(StreamVideoZone, zone);
    QFETCH(MotionDifference::PixelRect, rect);
    const MotionDifference::PixelRect got = MotionDifference::rectOf(zone, kW, kH);
    QVERIFY2(got == rect, qPrintable(QStringLiteral("%1..%2 x %3..%4")
                                         .arg(got.firstColumn).arg(got.endColumn).arg(got.firstRow).arg(got.endRow)));
}

void TestMotionFrames::firstAndMismatchedFramesScoreZero()
{
    const StreamVideoSettings settings = settingsWith(kWholeFrame, true, {kTopLeftZone});
    const auto bright = frameOf([](int, int) { return 250; });
    MonitoringStep step;

    QCOMPARE(step.sampleFrameMotionScore(frameOf(base), settings), 0.0);
    QCOMPARE(step.sampleFrameMotionScore(bright, settings), 1.0);
    QCOMPARE(step.dangerZoneScore(), 1.0);

    // No picture this time: no score, and the danger score does not linger at its last value.
    QCOMPARE(step.sampleFrameMotionScore(std::nullopt, settings), std::nullopt);
    QCOMPARE(step.dangerZoneScore(), 0.0);

    // A picture of another size (another camera) replaces the previous one and scores 0.
    MotionFrameSample portrait{kW, 128, QByteArray(kW * 128, char(0))};
    QCOMPARE(step.sampleFrameMotionScore(portrait, settings), 0.0);
    QCOMPARE(step.dangerZoneScore(), 0.0);
    // The score of 1 depends on the step still holding the black picture, 200 levels away in every
    // pixel.
    portrait.grey.fill(char(200));
    QCOMPARE(step.sampleFrameMotionScore(portrait, settings), 1.0);

    // A sample whose pixels do not match its size is never compared.
    MotionFrameSample broken{kW, 128, QByteArray(10, char(0))};
    // It claims 96 x 128 like the picture before it, so only the length of its pixel array, 10
    // instead of 12288, can give it away.
    QCOMPARE(step.sampleFrameMotionScore(broken, settings), 0.0);

    // After a camera switch the first picture scores 0 whatever it shows.
    step.forgetPreviousFrame();
    QCOMPARE(step.sampleFrameMotionScore(bright, settings), 0.0);
    QCOMPARE(step.sampleFrameMotionScore(frameOf(base), settings), 1.0);
}

void TestMotionFrames::decoding_data()
{
    QTest::addColumn<QByteArray>("encoded");
    // The height doubles as a verdict: 0 means that no sample may come out.
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("greyAt"); // x, y, grey triples

    QImage hd(1920, 1080, QImage::Format_RGB32);
    hd.fill(qRgb(200, 100, 50)); // 59.8 + 58.7 + 5.7 = 124.2
    QTest::newRow("1080p uniform") << pngOf(hd) << 54 << QList<int>{0, 0, 124, 95, 53, 124};

    // A box is 1280 / 96 = 13.33 pixels wide, and 48 boxes end exactly at pixel 640. Columns 47
    // and 48 touch the edge from either side, so neither mixes white and black.
    QImage halves(1280, 720, QImage::Format_RGB32);
    halves.fill(Qt::black);
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 640; ++x)
            halves.setPixel(x, y, qRgb(255, 255, 255));
    }
    QTest::newRow("720p halves average per box") << pngOf(halves) << 54 << QList<int>{47, 10, 255, 48, 10, 0};

    // At this scale 480 lines give 72 rows. Pure green weighs 0.587 * 255 = 149.7, and half of
    // that rounds to 75.
    QImage stripes(640, 480, QImage::Format_ARGB32);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x)
            stripes.setPixel(x, y, y % 2 ? qRgba(0, 0, 0, 0) : qRgba(0, 255, 0, 255));
    }
    // Alpha is ignored; each 6.67 x 6.67 box averages stripes of green 255 and 0 (three lines of each).
    QTest::newRow("4:3 with alpha") << pngOf(stripes) << 72 << QList<int>{0, 0, 75, 50, 3, 75};

    QTest::newRow("not a picture") << QByteArray("not a png") << 0 << QList<int>{};
    QTest::newRow("empty") << QByteArray() << 0 << QList<int>{};
}

void TestMotionFrames::decoding()
{
    QFETCH(QByteArray, encoded);
    QFETCH(int, height);
    QFETCH(QList<int>, greyAt);

    const std::optional<MotionFrameSample> sample = MotionFrameSample::decode(encoded);
    if (height == 0) {
        QVERIFY(!sample);
        return;
    }
    QVERIFY(sample);
    QCOMPARE(sample->width, 96);
    QCOMPARE(sample->height, height);
    QCOMPARE(sample->grey.size(), 96 * height);
    for (int i = 0; i + 2 < greyAt.size(); i += 3)
        QCOMPARE(int(uchar(sample->grey[greyAt[i + 1] * 96 + greyAt[i]])), greyAt[i + 2]);
}

using Planes = MotionFrameSample::I420Planes;

namespace {

// A uniform I420 frame, or one with its left half in `left` (luma only).
struct I420Fixture
{
    int width, height;
    // `planes` hands out pointers into these arrays, so a fixture has to outlive the Planes made
    // from it.
    QByteArray y, u, v;

    // Chroma has one sample for each 2 x 2 pixels, so width and height must be even.
    I420Fixture(int w, int h, int luma, int cb, int cr, int leftLuma = -1)
        : width(w), height(h), y(w * h, char(luma)), u((w / 2) * (h / 2), char(cb)), v((w / 2) * (h / 2), char(cr))
    {
        if (leftLuma >= 0) {
            for (int row = 0; row < h; ++row)
                std::fill_n(y.data() + row * w, w / 2, char(leftLuma));
        }
    }

    Planes planes(Planes::Matrix matrix, bool fullRange) const
    {
        // The three widths after the pointers are the strides; the arrays have no padding, so each
        // equals its plane's width.
        return {width, height, reinterpret_cast<const uchar *>(y.constData()),
            reinterpret_cast<const uchar *>(u.constData()), reinterpret_cast<const uchar *>(v.constData()), width,
            width / 2, width / 2, matrix, fullRange};
    }
};

} // namespace

void TestMotionFrames::rawFrames_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("yuvLeft"); // y, u, v, luma of the left half (-1: uniform)
    QTest::addColumn<bool>("bt601");
    QTest::addColumn<bool>("fullRange");
    // Grey is weighted from the RGB colour and is not the luma stretched to full range: luma 117
    // alone would give (117 - 16) * 255 / 219 = 117.6, and only with the chroma does the first row
    // reach 124.
    QTest::addColumn<QList<int>>("greyAt"); // x, y, grey triples

    // (200, 100, 50) in BT.709 limited range; grey 124 as from the RGB picture.
    QTest::newRow("1080p colour, BT.709") << 1920 << 1080 << QList<int>{117, 96, 174, -1} << false << false
                                          << QList<int>{0, 0, 124, 95, 53, 124};
    QTest::newRow("mid grey, limited range") << 1920 << 1080 << QList<int>{126, 128, 128, -1} << false << false
                                             << QList<int>{10, 10, 128};
    // Full range luma is taken without stretching: 200 stays 200, where limited range would give
    // 214.
    QTest::newRow("full range BT.601") << 640 << 360 << QList<int>{200, 128, 128, -1} << true << true
                                       << QList<int>{0, 0, 200};
    // Stretched, luma 4 becomes -14 and 250 becomes 272, so both have to be limited before they
    // fit a byte. The left half is the bright one.
    QTest::newRow("below black and above white are limited") << 1280 << 720 << QList<int>{4, 128, 128, 250}
                                                             << false << false << QList<int>{47, 10, 255, 48, 10, 0};
}

void TestMotionFrames::rawFrames()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<int>, yuvLeft);
    QFETCH(bool, bt601);
    QFETCH(bool, fullRange);
    QFETCH(QList<int>, greyAt);

    const I420Fixture frame(width, height, yuvLeft[0], yuvLeft[1], yuvLeft[2], yuvLeft[3]);
    const auto sample
        = MotionFrameSample::fromI420(frame.planes(bt601 ? Planes::Matrix::bt601 : Planes::Matrix::bt709, fullRange));
    QVERIFY(sample);
    QCOMPARE(sample->width, 96);
    QCOMPARE(sample->height, 54);
    for (int i = 0; i + 2 < greyAt.size(); i += 3)
        QCOMPARE(int(uchar(sample->grey[greyAt[i + 1] * 96 + greyAt[i]])), greyAt[i + 2]);

    Planes missing = frame.planes(Planes::Matrix::bt709, false);
    missing.v = nullptr;
    QVERIFY(!MotionFrameSample::fromI420(missing));
}

// A real camera-format frame (colour bars, BT.709) reduced from its planes and from GStreamer's own RGB conversion.
void TestMotionFrames::rawFrameMatchesTheToolkitConversion()
{
    MediaRuntime::ensureInitialized();
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    QVERIFY(pipeline && source && filter && sink);
    g_object_set(source, "num-buffers", 1, nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "pattern", "smpte");
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=I420,width=1920,height=1080,colorimetry=bt709");
    g_object_set(filter, "caps", caps, nullptr);
    // The filter holds its own reference to the caps by now, so the local one is given back.
    gst_caps_unref(caps);
    // The pipeline takes over the three elements, so releasing it at the end releases them too.
    gst_bin_add_many(GST_BIN(pipeline), source, filter, sink, nullptr);
    QVERIFY(gst_element_link_many(source, filter, sink, nullptr));
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Waits up to five seconds and yields null on a timeout or a stream that ended without a
    // frame. The caller owns the sample.
    GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
    QVERIFY(sample);

    GstVideoInfo info;
    QVERIFY(gst_video_info_from_caps(&info, gst_sample_get_caps(sample)));
    GstVideoFrame raw;
    QVERIFY(gst_video_frame_map(&raw, &info, gst_sample_get_buffer(sample), GST_MAP_READ));
    const Planes planes{1920, 1080, static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&raw, 0)),
        static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&raw, 1)),
        static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&raw, 2)), GST_VIDEO_FRAME_PLANE_STRIDE(&raw, 0),
        GST_VIDEO_FRAME_PLANE_STRIDE(&raw, 1), GST_VIDEO_FRAME_PLANE_STRIDE(&raw, 2), Planes::Matrix::bt709, false};
    // Has to run before the unmap, because `planes` only points into the mapped frame.
    const auto fromPlanes = MotionFrameSample::fromI420(planes);
    gst_video_frame_unmap(&raw);

    // BGRx stores blue, green, red and an unused byte, which on a little-endian machine is the
    // memory layout of Format_RGB32, so QImage can read it directly.
    GstCaps *rgbCaps = gst_caps_from_string("video/x-raw,format=BGRx");
    GstSample *rgb = gst_video_convert_sample(sample, rgbCaps, 5 * GST_SECOND, nullptr);
    gst_caps_unref(rgbCaps);
    QVERIFY(rgb);
    GstMapInfo map;
    QVERIFY(gst_buffer_map(gst_sample_get_buffer(rgb), &map, GST_MAP_READ));
    // The QImage borrows the mapped bytes without copying them, so the reduction must finish
    // before the buffer is unmapped.
    const auto fromRgb = MotionFrameSample::fromImage(QImage(map.data, 1920, 1080, 1920 * 4, QImage::Format_RGB32));
    gst_buffer_unmap(gst_sample_get_buffer(rgb), &map);
    gst_sample_unref(rgb);
    gst_sample_unref(sample);
    // A pipeline has to be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);

    QVERIFY(fromPlanes && fromRgb);
    QCOMPARE(fromPlanes->grey.size(), fromRgb->grey.size());
    // The worst difference catches a single wrong box, the mean a small shift of the whole picture
    // that no single box would reveal.
    int worst = 0;
    qint64 total = 0;
    for (qsizetype i = 0; i < fromRgb->grey.size(); ++i) {
        const int d = std::abs(int(uchar(fromPlanes->grey[i])) - int(uchar(fromRgb->grey[i])));
        worst = std::max(worst, d);
        total += d;
    }
    const double mean = double(total) / double(fromRgb->grey.size());
    // The toolkit converts saturated bars a few levels darker, and boxes across bar edges mix differently; both stay
    // far below the 18 levels that count as a change, and both pictures of a comparison come the same way.
    QVERIFY2(worst <= 8 && mean <= 2.5, qPrintable(QStringLiteral("worst %1, mean %2").arg(worst).arg(mean)));
}

QTEST_GUILESS_MAIN(TestMotionFrames)
#include "tst_motion_frames.moc"
