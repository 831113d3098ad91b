// Brand mark geometry and drawing, and the tab scroll hint on a real tab bar.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "shared/widgets/brand_mark_painter.h"
#include "shared/widgets/svg_picture.h"
#include "support/test_paths.h"

// Pulls the module's plugin into the test program when it is linked statically; nothing else here
// refers to it, and without it the engine could not resolve `import Velmora.Features` in the QML
// below.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

class TestBrandViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logoRendersFromTinyToLarge_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("24 px") << 24;
        QTest::newRow("1024 px") << 1024;
    }
    void logoRendersFromTinyToLarge()
    {
        QFETCH(int, side);
        // The probes scale with the side, rounding down: 24 reads (12, 14) and (12, 22), 1024
        // reads (512, 614) and (512, 972), so the second stays just inside the bottom edge at both
        // sizes.
        const QImage logo = SvgPicture::render(QString::fromLatin1(BrandMarkPainter::kLogoSource), QSize(side, side),
                                               Qt::transparent, 0);
        // Face in the middle (light), tile at the edge (teal), corners rounded away.
        const QColor face = logo.pixelColor(side / 2, side * 6 / 10);
        const QColor tile = logo.pixelColor(side / 2, side * 19 / 20);
        QVERIFY2(face.lightness() > 180, qPrintable(face.name()));
        // A margin between the channels, not an exact colour, lets pixels blended by smoothing at
        // 24 px pass as well.
        QVERIFY2(tile.green() > tile.red() + 30, qPrintable(tile.name()));
        QCOMPARE(qAlpha(logo.pixel(0, 0)), 0);
        // QImage::save does not create missing directories; without this the save returns false
        // and fails the test.
        QDir().mkpath(testScreenshotDir());
        const QImage shown = side < 64 ? logo.scaled(side * 8, side * 8) : logo; // blown up to look at the pixels
        QVERIFY(shown.save(testScreenshotPath(QStringLiteral("logo-%1.png")).arg(side)));
    }

    void framedMarkGeometry()
    {
        // A frame of 100 less 8 of padding on each side leaves 84; a picture of 78 centred in that
        // adds 3, hence the 11.
        const BrandMarkGeometry framed = BrandMarkGeometry::forSize(100, true);
        QCOMPARE(framed.picture, QRectF(11, 11, 78, 78)); // inside 8 px of padding, centred
        QCOMPARE(framed.pictureRadius, 22.0);
        QCOMPARE(framed.frameRadius, 24.0);
        const BrandMarkGeometry plain = BrandMarkGeometry::forSize(152, false);
        QCOMPARE(plain.picture, QRectF(0, 0, 152, 152));
        // The margin is the room around the mark in the image, so it has to hold the downward
        // offset plus the blur, or the shadow's lower edge would be cut off.
        QVERIFY(plain.shadowMargin >= plain.shadowOffsetY + plain.shadowBlur);
    }

    void framedMarkDrawsFramePictureAndClippedCorners()
    {
        BrandMarkPainter mark;
        mark.setMarkSize(100);
        mark.setWithFrame(true);
        // No shadow is asked for, so the image has no margin and its pixels are the mark's own
        // coordinates.
        const QImage image = mark.renderMark(1.0);
        QCOMPARE(image.size(), QSize(100, 100));
        // The frame's corner is rounded away; its padding shows the gradient; the picture's own rounded corner
        // leaves the frame visible just inside the picture's box.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // 82 % of 255 is about 209, so a limit of 200 holds even where the gradient is faintest.
        QVERIFY(qAlpha(image.pixel(50, 4)) > 200); // the gradient ends at 82 % opacity
        const QColor padding = image.pixelColor(50, 4);
        // The picture's box starts at 11 and its corner arc has radius 22 about (33, 33). This
        // pixel lies about 29 from that centre, so it is inside the box but outside the arc.
        const QColor pictureCorner = image.pixelColor(12, 12);
        QVERIFY2(qAbs(pictureCorner.hue() - padding.hue()) < 20, "clipped corner should show the frame");
        const QColor picture = image.pixelColor(20, 50); // logo tile, teal
        QVERIFY(picture.green() > picture.red() + 40);
    }

    void shadowFallsBelowTheMark()
    {
        BrandMarkPainter mark;
        mark.setMarkSize(100);
        mark.setWithShadow(true);
        // The mark starts m pixels in from the left and top of the image, so every probe below is
        // shifted by m.
        const int m = int(mark.margin());
        const QImage image = mark.renderMark(1.0);
        QCOMPARE(image.width(), 100 + 2 * m);
        // Both probes are 8 pixels beyond the mark, one under its bottom edge and one over its
        // top, so the margin must be larger than 8. A shadow without a downward offset would give
        // equal values and fail.
        const int below = qAlpha(image.pixel(m + 50, m + 100 + 8));
        const int above = qAlpha(image.pixel(m + 50, m - 8));
        QVERIFY2(below > above && below > 0, qPrintable(QStringLiteral("%1 vs %2").arg(below).arg(above)));
    }

    // A sheet of the brand views in their sizes of use, and a tab bar scrolled to its middle, to look at.
    void brandViewsSheet()
    {
        // Declared before the component and the window so that it is destroyed after both; QML
        // objects must not outlive their engine.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            import Velmora.Features
            Window {
                width: 420; height: 330; visible: true; color: Theme.background
                Row {
                    x: 20; y: 30; spacing: 36
                    BrandMark { size: 100; withFrame: true }
                    BrandMark { size: 58; withShadow: true }
                    BrandMark { size: 38; withFrame: true; withShadow: true }
                    BrandMark { size: 24 }
                }
                BabyAccentRow { x: 20; y: 170; width: 380; compact: true }
                TabScrollHint {
                    objectName: "hint"
                    x: 0; y: 250; width: 420
                    tabBar: TabBar {
                        Repeater { model: 10; TabButton { text: "Settings " + index; width: 110 } }
                    }
                }
            }
        )", QUrl());
        // The caller owns the root object that create() returns. It is null when the QML does not
        // compile, and the check then prints the component's errors.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *hint = window->findChild<QQuickItem *>(QStringLiteral("hint"));
        auto *flickable = hint->property("flickable").value<QQuickItem *>();
        // The tabs get their width during layout, after creation, so the scroll has to wait for
        // it. Ten tabs of 110 make at least 1100, so 300 leaves some hidden on both sides.
        QTRY_VERIFY(flickable->property("contentWidth").toReal() > 420);
        flickable->setProperty("contentX", 300);
        QTRY_VERIFY(hint->property("canScrollLeft").toBool() && hint->property("canScrollRight").toBool());
        QTest::qWait(100);
        QDir().mkpath(testScreenshotDir());
        QVERIFY(window->grabWindow().save(testScreenshotPath(QStringLiteral("brand-views.png"))));
    }

    void tabScrollHintFollowsTheTabBar_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("left to right") << false;
        // A right-to-left language starts at the bar's right end: the hidden tabs lie to the left.
        QTest::newRow("right to left") << true;
    }
    void tabScrollHintFollowsTheTabBar()
    {
        QFETCH(bool, mirrored);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The literal is split so that the mirroring value can be spliced in; starting from a
        // QByteArray makes + join text, as two plain literals could not be added.
        component.setData(QByteArray(R"(
            import QtQuick
            import QtQuick.Controls
            import Velmora.Features
            Window {
                width: 360; height: 100; visible: true
                Item {
                    anchors.fill: parent
                    LayoutMirroring.enabled: )") + (mirrored ? "true" : "false") + R"(
                    LayoutMirroring.childrenInherit: true
                    TabScrollHint {
                        objectName: "hint"
                        width: 360
                        tabBar: TabBar {
                            Repeater { model: 12; TabButton { text: "Tab number " + index; width: 120 } }
                        }
                    }
                }
            }
        )", QUrl());
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        auto *hint = window->findChild<QQuickItem *>(QStringLiteral("hint"));
        QVERIFY(hint);
        // Names the flags by role, not by side, so the same checks serve both directions: the
        // hidden side is where the later tabs lie.
        const char *hiddenSide = mirrored ? "canScrollLeft" : "canScrollRight";
        const char *shownSide = mirrored ? "canScrollRight" : "canScrollLeft";
        QTRY_VERIFY(hint->property(hiddenSide).toBool());
        QVERIFY(!hint->property(shownSide).toBool());
        // The first tab is at the bar's starting edge, clear of the chevron.
        auto *flickable = hint->property("flickable").value<QQuickItem *>();
        QVERIFY(flickable);
        // value(0) gives null for an empty list, where indexing would be out of bounds, so the
        // next check can report missing tabs.
        auto *firstTab = flickable->property("contentItem").value<QQuickItem *>()->childItems().value(0);
        QVERIFY(firstTab);
        // Mapped into the hint's coordinates, so mirroring and scroll position are included. The
        // 32 pixels are the chevron's strip: the tab starts at 32, or mirrored ends at 360 - 32 =
        // 328.
        const QRectF firstInHint = firstTab->mapRectToItem(hint, firstTab->boundingRect());
        if (mirrored)
            QCOMPARE(firstInHint.right(), hint->width() - 32);
        else
            QCOMPARE(firstInHint.left(), 32.0);

        QDir().mkpath(testScreenshotDir());
        QVERIFY(qobject_cast<QQuickWindow *>(window.get())->grabWindow().save(
            testScreenshotPath(QStringLiteral("tab-hint-%1.png")).arg(mirrored ? "rtl" : "ltr")));

        // Scrolled to the other end, the chevrons change sides; one step short of the start, only that side shows.
        const qreal originX = flickable->property("originX").toReal();
        // contentX runs from originX to originX + extent. Mirrored, the first tab is at the high
        // end of that range, so the far end is originX itself; originX need not be 0.
        const qreal extent = flickable->property("contentWidth").toReal() - flickable->width();
        flickable->setProperty("contentX", mirrored ? originX : originX + extent);
        QTRY_VERIFY(!hint->property(hiddenSide).toBool());
        QVERIFY(hint->property(shownSide).toBool());
        // Two pixels off the start still counts as the start, so the chevron towards it stays off.
        // The flags are read without waiting and must follow contentX at once.
        flickable->setProperty("contentX", mirrored ? originX + extent - 2.0 : originX + 2.0);
        QVERIFY(!hint->property(shownSide).toBool());
        QVERIFY(hint->property(hiddenSide).toBool());
    }
};

// Supplies main() with the application object that the windows need; the moc include after it is
// required because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestBrandViews)
#include "tst_brand_views.moc"
