#include <QtTest>

#include "widgets/color_picker_state.h"

/// The colour picker's maths: the plane's corners and clamps, the hue bar, and alpha only where it is allowed.
class TestColorPickerState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void planePicksSaturationAndValue_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QColor>("color");
        // A 300 x 180 plane of the hue of pure blue.
        QTest::newRow("top left: white") << QPointF(0, 0) << QColor(0xff, 0xff, 0xff);
        QTest::newRow("top right: the hue") << QPointF(300, 0) << QColor(0x00, 0x00, 0xff);
        QTest::newRow("bottom left: black") << QPointF(0, 180) << QColor(0, 0, 0);
        QTest::newRow("bottom right: black") << QPointF(300, 180) << QColor(0, 0, 0);
        QTest::newRow("beyond the top right is clamped") << QPointF(900, -50) << QColor(0x00, 0x00, 0xff);
        QTest::newRow("half way") << QPointF(150, 90) << QColor::fromHsvF(240.0f / 360.0f, 0.5f, 0.5f);
    }
    void planePicksSaturationAndValue()
    {
        QFETCH(QPointF, press);
        QFETCH(QColor, color);
        ColorPickerState picker;
        picker.reset(QColor(0x00, 0x00, 0xff, 0x80), true);
        QSignalSpy changed(&picker, &ColorPickerState::changed);
        picker.pressPlane(press.x(), press.y(), 300, 180);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(picker.opaqueColor().rgb(), color.rgb());
        QVERIFY(qAbs(picker.hue() - 240.0) < 0.01); // the plane keeps hue and alpha
        QCOMPARE(picker.color().alpha(), 0x80);
        // The marker sits where the press was, inside the plane.
        QCOMPARE(picker.markerX(300), std::clamp(press.x(), 0.0, 300.0));
        QCOMPARE(picker.markerY(180), std::clamp(press.y(), 0.0, 180.0));
    }

    void alpha_data()
    {
        QTest::addColumn<bool>("includeAlpha");
        QTest::addColumn<int>("startAlpha");
        QTest::addColumn<int>("afterSlider"); // alpha after the slider is set to 0.25
        QTest::addColumn<int>("transparency");
        QTest::newRow("with alpha") << true << 128 << 64 << 75;
        QTest::newRow("without alpha: always opaque") << false << 255 << 255 << 0;
    }
    void alpha()
    {
        QFETCH(bool, includeAlpha);
        QFETCH(int, startAlpha);
        QFETCH(int, afterSlider);
        QFETCH(int, transparency);
        ColorPickerState picker;
        picker.reset(QColor(0xe5, 0x39, 0x35, 128), includeAlpha);
        QCOMPARE(picker.color().alpha(), startAlpha);
        QCOMPARE(picker.opaqueColor().rgb(), QColor(0xe5, 0x39, 0x35).rgb());
        picker.setAlpha(0.25);
        QCOMPARE(picker.color().alpha(), afterSlider);
        QCOMPARE(picker.transparencyPercent(), transparency);
        // A recent swatch sets hue, saturation and value; the alpha stays.
        picker.pickRecent(QColor(0x10, 0x80, 0x20, 0));
        QCOMPARE(picker.opaqueColor().rgb(), QColor(0x10, 0x80, 0x20).rgb());
        QCOMPARE(picker.color().alpha(), afterSlider);
    }

    void hueBarAndGreys()
    {
        ColorPickerState picker;
        picker.reset(QColor(0xff, 0x00, 0x00), false);
        picker.setHue(120);
        QCOMPARE(picker.opaqueColor().rgb(), QColor(0x00, 0xff, 0x00).rgb());
        QCOMPARE(picker.hueColor().rgb(), QColor(0x00, 0xff, 0x00).rgb());
        picker.setHue(360); // the end of the bar is its start
        QCOMPARE(picker.opaqueColor().rgb(), QColor(0xff, 0x00, 0x00).rgb());
        // A grey has no hue: the plane keeps the one it shows.
        picker.setHue(200);
        picker.pickRecent(QColor(0x80, 0x80, 0x80));
        QCOMPARE(picker.hue(), 200.0);
        QCOMPARE(picker.opaqueColor().rgb(), QColor(0x80, 0x80, 0x80).rgb());
    }

    void planeWidthIsClamped()
    {
        ColorPickerState picker;
        QCOMPARE(picker.planeWidth(100), 180.0);
        QCOMPARE(picker.planeWidth(300), 300.0);
        QCOMPARE(picker.planeWidth(1000), 420.0);
        QCOMPARE(picker.planeHeight(), 180.0);
    }
};

QTEST_MAIN(TestColorPickerState)
#include "tst_color_picker_state.moc"
