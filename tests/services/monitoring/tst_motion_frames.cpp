#include <functional>

#include <QBuffer>
#include <QImage>
#include <QtTest>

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
        for (int x = 0; x < kW; ++x)
            frame.grey[y * kW + x] = char(uchar(std::clamp(pixel(x, y), 0, 255)));
    }
    return frame;
}

// A base picture with some texture, so that "no change" is not just two flat frames.
int base(int x, int y)
{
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

const StreamVideoZone kWholeFrame(0, 0, 1, 1);
const StreamVideoZone kLeftHalf(0, 0, 0.5, 1);
const StreamVideoZone kTopLeftZone(0, 0, 0.25, 0.25);
const StreamVideoZone kBottomRightZone(0.75, 0.75, 0.25, 0.25);

QByteArray pngOf(const QImage &image)
{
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
};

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
    QTest::newRow("change inside the motion area")
        << PixelFn([](int x, int y) { return base(x, y) + (x < kW / 2 ? 60 : 0); })
        << settingsWith(kLeftHalf, false, {}) << 1.0 << 0.0;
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

    MonitoringStep step;
    QCOMPARE(step.sampleFrameMotionScore(frameOf(base), settings), 0.0);
    const std::optional<double> score = step.sampleFrameMotionScore(frameOf(next), settings);
    QVERIFY(score.has_value());
    QVERIFY2(qAbs(*score - motion) < 1e-9, qPrintable(QString::number(*score)));
    QVERIFY2(qAbs(step.dangerZoneScore() - danger) < 1e-9, qPrintable(QString::number(step.dangerZoneScore())));
}

void TestMotionFrames::zoneRectangles_data()
{
    using Rect = MotionDifference::PixelRect;
    QTest::addColumn<StreamVideoZone>("zone");
    QTest::addColumn<Rect>("rect");

    QTest::newRow("whole frame") << kWholeFrame << Rect{0, kW, 0, kH};
    QTest::newRow("5% corner still covers pixels") << StreamVideoZone(0.95, 0.95, 0.05, 0.05)
                                                   << Rect{91, 96, 51, 54};
    QTest::newRow("too small and outside: normalised into the frame")
        << StreamVideoZone(1.4, -0.3, 0.001, 0.001) << Rect{91, 96, 0, 3};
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
    portrait.grey.fill(char(200));
    QCOMPARE(step.sampleFrameMotionScore(portrait, settings), 1.0);

    // A sample whose pixels do not match its size is never compared.
    MotionFrameSample broken{kW, 128, QByteArray(10, char(0))};
    QCOMPARE(step.sampleFrameMotionScore(broken, settings), 0.0);

    // After a camera switch the first picture scores 0 whatever it shows.
    step.forgetPreviousFrame();
    QCOMPARE(step.sampleFrameMotionScore(bright, settings), 0.0);
    QCOMPARE(step.sampleFrameMotionScore(frameOf(base), settings), 1.0);
}

void TestMotionFrames::decoding_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("greyAt"); // x, y, grey triples

    QImage hd(1920, 1080, QImage::Format_RGB32);
    hd.fill(qRgb(200, 100, 50)); // 59.8 + 58.7 + 5.7 = 124.2
    QTest::newRow("1080p uniform") << pngOf(hd) << 54 << QList<int>{0, 0, 124, 95, 53, 124};

    QImage halves(1280, 720, QImage::Format_RGB32);
    halves.fill(Qt::black);
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 640; ++x)
            halves.setPixel(x, y, qRgb(255, 255, 255));
    }
    QTest::newRow("720p halves average per box") << pngOf(halves) << 54 << QList<int>{47, 10, 255, 48, 10, 0};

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

QTEST_GUILESS_MAIN(TestMotionFrames)
#include "tst_motion_frames.moc"
