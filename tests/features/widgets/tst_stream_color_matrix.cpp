/*
 * Checks the arithmetic of the stream's colour filter on the CPU, without a shader. The data rows
 * build a matrix from brightness, contrast and saturation, run a colour through it as a renderer
 * would, and compare the unrounded result. The last test follows the same numbers into the
 * parameters handed to the shader, where the scale is 0..1 instead of 0..255, and checks rotation,
 * mirroring and change signals on the way.
 */
#include <QtTest>

#include <cmath>

#include "models/stream_video_settings.h"
#include "widgets/stream_color_matrix.h"
#include "widgets/stream_video_effect_parameters.h"

namespace {

using Rgb = std::array<double, 3>;

// What a renderer does with the matrix: each output row over (R, G, B, A = 255), then clamped to 0..255.
Rgb filtered(const StreamColorMatrix &m, const Rgb &in)
{
    // The matrix is stored row by row with five values each: four factors and an offset. Clamping
    // comes after the whole sum, so a value may pass 255 on the way and be brought back by the
    // offset.
    Rgb out {};
    for (int row = 0; row < 3; ++row) {
        const double v = m[row * 5 + 0] * in[0] + m[row * 5 + 1] * in[1] + m[row * 5 + 2] * in[2]
            + m[row * 5 + 3] * 255.0 + m[row * 5 + 4];
        out[row] = std::clamp(v, 0.0, 255.0);
    }
    return out;
}

} // namespace

// QTest stores column values in QVariant, which needs the type declared before addColumn and
// QFETCH use it.
Q_DECLARE_METATYPE(Rgb)

class TestStreamColorMatrix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filtersColours_data()
    {
        QTest::addColumn<double>("brightness");
        QTest::addColumn<double>("contrast");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<Rgb>("input");
        QTest::addColumn<Rgb>("expected");

        const Rgb orange { 200, 100, 50 };
        QTest::newRow("defaults are the identity") << 1.0 << 1.0 << 1.0 << orange << Rgb { 200, 100, 50 };
        // Luma 0.213·200 + 0.715·100 + 0.072·50 = 117.7, not the 0.299/0.587/0.114 weights (→ 124.2).
        QTest::newRow("saturation 0 is luma grey") << 1.0 << 1.0 << 0.0 << orange << Rgb { 117.7, 117.7, 117.7 };
        // Grey is 117.7, so red is 117.7 + 2 · 82.3 = 282.3, held at 255; green is 117.7 - 2 ·
        // 17.7 = 82.3; blue is -17.7, held at 0.
        QTest::newRow("saturation 2 doubles the distance from grey")
            << 1.0 << 1.0 << 2.0 << orange << Rgb { 255, 82.3, 0 };
        // A gain with no re-centring on mid-grey: re-centring would give (150, 100, 75).
        QTest::newRow("contrast 0.5 halves") << 1.0 << 0.5 << 1.0 << orange << Rgb { 100, 50, 25 };
        // The offset is (brightness - 1) · 255, so it shifts every channel alike instead of
        // scaling it.
        QTest::newRow("brightness 1.5 adds 127.5")
            << 1.5 << 1.0 << 1.0 << Rgb { 100, 100, 100 } << Rgb { 227.5, 227.5, 227.5 };
        QTest::newRow("brightness 0.5 subtracts 127.5")
            << 0.5 << 1.0 << 1.0 << orange << Rgb { 72.5, 0, 0 };
        // Contrast gives (300, 150, 75), then 127.5 is taken off. Clamping 300 to 255 in between
        // would leave 127.5 for red instead of 172.5.
        QTest::newRow("contrast then offset") << 0.5 << 1.5 << 1.0 << orange << Rgb { 172.5, 22.5, 0 };
        QTest::newRow("grey scaled by contrast") << 1.0 << 1.5 << 0.0 << orange << Rgb { 176.55, 176.55, 176.55 };
        // The result equals brightness 1.5, contrast 0.5 and saturation 0: 0.5 · 117.7 + 127.5 =
        // 186.35.
        QTest::newRow("out-of-range values are clamped again")
            << 9.0 << 0.0 << -3.0 << orange << Rgb { 186.35, 186.35, 186.35 };
        // NaN fails every comparison, so a plain clamp would let it through and spoil all
        // channels.
        QTest::newRow("NaN counts as neutral") << qQNaN() << qQNaN() << qQNaN() << orange << Rgb { 200, 100, 50 };
    }

    void filtersColours()
    {
        QFETCH(double, brightness);
        QFETCH(double, contrast);
        QFETCH(double, saturation);
        QFETCH(Rgb, input);
        QFETCH(Rgb, expected);
        const Rgb out = filtered(streamColorMatrix(brightness, contrast, saturation), input);
        for (int c = 0; c < 3; ++c)
            QVERIFY2(std::abs(out[c] - expected[c]) < 1e-9,
                     qPrintable(QStringLiteral("component %1: %2 != %3").arg(c).arg(out[c]).arg(expected[c])));
    }

    void alphaIsUntouched()
    {
        const StreamColorMatrix m = streamColorMatrix(1.5, 0.5, 0.0);
        const StreamColorMatrix expectedAlphaRow { 0, 0, 0, 1, 0 };
        // Values 15 to 19 are the alpha row, which passes alpha on unchanged. The loop below
        // checks the other direction: alpha adds nothing to a colour.
        QCOMPARE(std::vector<double>(m.begin() + 15, m.end()),
                 std::vector<double>(expectedAlphaRow.begin(), expectedAlphaRow.begin() + 5));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(m[row * 5 + 3], 0.0);
    }

    // The shader reads the matrix as QMatrix4x4 (rows of R, G, B, A) plus the offsets scaled to 0..1.
    void shaderParametersCarryTheMatrix()
    {
        StreamVideoEffectParameters parameters;
        QSignalSpy changed(&parameters, &StreamVideoEffectParameters::changed);
        QVERIFY(parameters.colorIdentity());
        parameters.setSettings(StreamVideoSettings().copyWith({ .rotationQuarterTurns = 7,
                                                                 .flipHorizontal = true,
                                                                 .brightness = 1.5,
                                                                 .saturation = 0.0 }));
        // Several settings change in one call, yet listeners are told once. Seven quarter turns
        // wrap to three, hence 270 degrees.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!parameters.colorIdentity());
        QCOMPARE(parameters.rotationDegrees(), 270.0);
        QCOMPARE(parameters.xScale(), -1.0);
        QCOMPARE(parameters.yScale(), 1.0);

        // The result is not clamped here, so red comes back as 117.7 + 127.5 = 245.2. The
        // tolerances are wider than above because these are floats.
        const QVector4D out = parameters.colorMatrix().map(QVector4D(200, 100, 50, 255) / 255.0f)
            + parameters.colorOffset();
        QVERIFY(std::abs(out.x() * 255.0f - (117.7f + 127.5f)) < 1e-3f);
        QVERIFY(std::abs(out.y() - out.x()) < 1e-6f);
        QVERIFY(std::abs(out.w() - 1.0f) < 1e-6f);

        parameters.setSettings(StreamVideoSettings().copyWith({ .rotationQuarterTurns = 7,
                                                                 .flipHorizontal = true,
                                                                 .brightness = 1.5,
                                                                 .saturation = 0.0 }));
        QCOMPARE(changed.count(), 1); // the same settings again change nothing
    }
};

QTEST_GUILESS_MAIN(TestStreamColorMatrix)
#include "tst_stream_color_matrix.moc"
