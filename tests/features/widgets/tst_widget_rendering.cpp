/*
 * Renders the real QML components in a window and checks pixels, texts and the effect of mouse
 * input. A test passes QML source to show, which builds a fresh view around it, then reads colours
 * from grab or clicks at scene positions taken from the items. Colour checks allow a small
 * tolerance for rounding, while comparisons of two renderings may be exact. The view and the item
 * live in members that cleanup releases after each test, and the editor tests call it themselves
 * because their page uses local objects. Screenshots are written only on request.
 */
#include <QtTest>

#include <QBuffer>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include "core/app_texts.h"
#include "widgets/danger_zone_editor_state.h"
#include "widgets/quality_history_chart.h"
#include "widgets/motion_area_editor_state.h"
#include "support/sample_nursery_picture.h"

// The QML module is linked in statically. Nothing else here refers to its plugin, so without this
// the linker may drop it and the import of Velmora.Features in the scenes would fail.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// Compares each channel on its own and leaves alpha out. The default of 1 covers rounding in the
// renderer; callers pass more where a pixel may be blended with its surroundings.
bool closeTo(QColor got, QColor want, int tolerance = 1)
{
    return std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance
        && std::abs(got.blue() - want.blue()) <= tolerance;
}

QString channelsText(QColor c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

class TestWidgetRendering : public QObject
{
    Q_OBJECT

private:
    // The view owns the engine that the item was created with, so the item has to go first.
    // Declared in this order, the members are destroyed the right way round even without cleanup.
    std::unique_ptr<QQuickView> _view;
    std::unique_ptr<QQuickItem> _item;

    // Builds the scene in a new view and returns its root item, or null when the QML has errors,
    // the root is no item, or the window never appears. The pointer stays valid until the next
    // show or cleanup, so callers must not keep it longer.
    QQuickItem *show(const QByteArray &qml, const QSize &size, const QVariantMap &properties = {})
    {
        // Assigning a new view destroys the old one with its engine, so the old item is released
        // before that.
        _item.reset();
        _view = std::make_unique<QQuickView>();
        _view->engine()->addImportPath(QStringLiteral("qrc:/"));
        _view->setColor(Qt::black);
        _view->resize(size);
        QQmlComponent component(_view->engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        if (component.isError()) {
            qWarning() << component.errors();
            return nullptr;
        }
        // Initial properties are in place before the component completes, so a page already has
        // its editor and texts when its bindings first settle.
        QObject *object = component.createWithInitialProperties(properties);
        _item.reset(qobject_cast<QQuickItem *>(object));
        if (!_item)
            return nullptr;
        // This sets only the visual parent. Ownership stays with _item, so the view does not
        // delete the scene.
        _item->setParentItem(_view->contentItem());
        _item->setSize(size);
        _view->show();
        // Nothing can be grabbed or clicked dependably before the window is on the screen.
        if (!QTest::qWaitForWindowExposed(_view.get()))
            return nullptr;
        return _item.get();
    }

    QImage grab()
    {
        // One frame after the last change, so that what is grabbed is what was set.
        _view->update();
        // qWait runs the event loop, which lets the requested frame and pending property changes
        // through; a plain sleep would block them.
        QTest::qWait(50);
        return _view->grabWindow();
    }

    // Does nothing unless VELMORA_SCREENSHOT_DIR is set. A QVERIFY in a helper records the failure
    // but returns only from the helper, so the calling test runs on.
    void save(const QImage &image, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    // A 200 x 200 picture in four quadrants: red top left, green top right, blue bottom left, white bottom right.
    static QByteArray quadrantScene(const QByteArray &effects)
    {
        // The effects text is pasted in after a semicolon, so it has to be empty or made of
        // property assignments separated by semicolons.
        return "import QtQuick\nimport Velmora.Features\nItem {\n StreamVideoEffects { width: 200; height: 200; "
            + effects
            + "\n  Grid { columns: 2\n   Rectangle { width: 100; height: 100; color: 'red' }\n"
              "   Rectangle { width: 100; height: 100; color: 'lime' }\n"
              "   Rectangle { width: 100; height: 100; color: 'blue' }\n"
              "   Rectangle { width: 100; height: 100; color: 'white' } } } }\n";
    }

    // Reads the centre of each 100 px quadrant, away from the borders where colours may mix. The
    // order is top left, top right, bottom left, bottom right. The list is empty when the scene
    // did not load, so callers check its size first.
    QList<QColor> quadrants(const QByteArray &effects)
    {
        if (!show(quadrantScene(effects), QSize(200, 200)))
            return {};
        const QImage image = grab();
        return { image.pixelColor(50, 50), image.pixelColor(150, 50), image.pixelColor(50, 150),
                 image.pixelColor(150, 150) };
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before the first QML with controls is loaded; later calls
        // have no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    // Runs after each test function and data row. Calling it once more is harmless, since both
    // pointers are then null.
    void cleanup()
    {
        _item.reset();
        _view.reset();
    }

    void colourFilterRendersTheMatrix_data()
    {
        QTest::addColumn<QByteArray>("effects");
        QTest::addColumn<QColor>("input");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("defaults unchanged") << QByteArray() << QColor(200, 100, 50) << QColor(200, 100, 50);
        // The exact grey is 117.7, which an 8-bit channel stores as 118.
        QTest::newRow("saturation 0") << QByteArray("saturation: 0") << QColor(200, 100, 50) << QColor(118, 118, 118);
        QTest::newRow("contrast 0.5") << QByteArray("contrast: 0.5") << QColor(200, 100, 50) << QColor(100, 50, 25);
        QTest::newRow("brightness 1.5") << QByteArray("brightness: 1.5") << QColor(100, 100, 100)
                                        << QColor(227, 227, 227);
        // Unclamped this is (282.3, 82.3, -17.7): red is held at 255, blue at 0 and green is
        // rounded.
        QTest::newRow("saturation 2 clamps") << QByteArray("saturation: 2") << QColor(200, 100, 50)
                                             << QColor(255, 82, 0);
    }

    void colourFilterRendersTheMatrix()
    {
        QFETCH(QByteArray, effects);
        QFETCH(QColor, input);
        QFETCH(QColor, expected);
        // The filter covers x 20..180 and y 20..140, so (100, 80) is its centre and (5, 5) lies
        // outside it.
        const QByteArray qml = "import QtQuick\nimport Velmora.Features\nItem {\n"
                               " StreamVideoEffects { x: 20; y: 20; width: 160; height: 120; "
            + effects + "\n  Rectangle { anchors.fill: parent; color: '" + input.name().toLatin1() + "' } } }\n";
        QVERIFY(show(qml, QSize(200, 160)));
        const QImage image = grab();
        const QColor centre = image.pixelColor(100, 80);
        // Brightness 1.5 gives 227.5: either neighbour is right.
        QVERIFY2(closeTo(centre, expected) || (closeTo(centre, QColor(228, 228, 228)) && expected.red() == 227),
                 qPrintable(channelsText(centre)));
        // Outside the child nothing is lit up, although the offset applies to every pixel of the filter.
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::black));
        // With a QByteArray on one side the characters are compared; two plain char pointers would
        // be compared by address.
        if (QTest::currentDataTag() == QByteArray("saturation 0"))
            save(image, QStringLiteral("effects_saturation_0"));
    }

    void brightnessLeavesTransparentEdgesDark()
    {
        // A rounded tile: the corners are transparent (premultiplied zeros) and must stay black, not grey.
        const QByteArray qml = "import QtQuick\nimport Velmora.Features\nItem {\n"
                               " StreamVideoEffects { width: 200; height: 160; brightness: 1.5\n"
                               "  Rectangle { anchors.fill: parent; radius: 40; color: '#646464' } } }\n";
        QVERIFY(show(qml, QSize(200, 160)));
        const QImage image = grab();
        // The corner's arc is centred at (40, 40). From there (3, 3) is about 52 px away, beyond
        // the radius of 40, so the pixel is fully transparent.
        QVERIFY2(closeTo(image.pixelColor(3, 3), Qt::black, 2), qPrintable(channelsText(image.pixelColor(3, 3))));
        // #646464 is 100 in each channel, and 100 + 127.5 = 227.5 may round either way.
        QVERIFY(closeTo(image.pixelColor(100, 80), QColor(227, 227, 227)) ||
                closeTo(image.pixelColor(100, 80), QColor(228, 228, 228)));
    }

    void mirrorThenRotateOnAnAsymmetricFrame_data()
    {
        QTest::addColumn<QByteArray>("effects");
        QTest::addColumn<QList<QColor>>("expected"); // top left, top right, bottom left, bottom right
        // The scene paints 'lime', which is full green (0, 255, 0); the QML name 'green' is a
        // darker colour.
        const QColor r(Qt::red), g(0, 255, 0), b(Qt::blue), w(Qt::white);
        QTest::newRow("none") << QByteArray() << QList<QColor> { r, g, b, w };
        // Clockwise, the left column becomes the top row: blue rises from bottom left to top left,
        // and red moves from top left to top right.
        QTest::newRow("quarter turn clockwise") << QByteArray("rotationQuarterTurns: 1") << QList<QColor> { b, r, w, g };
        QTest::newRow("five quarter turns are one") << QByteArray("rotationQuarterTurns: 5")
                                                    << QList<QColor> { b, r, w, g };
        QTest::newRow("three quarter turns") << QByteArray("rotationQuarterTurns: 3") << QList<QColor> { g, w, r, b };
        QTest::newRow("flip horizontal") << QByteArray("flipHorizontal: true") << QList<QColor> { g, r, w, b };
        QTest::newRow("flip vertical") << QByteArray("flipVertical: true") << QList<QColor> { b, w, r, g };
        // Mirrored first: red goes to the top right, then the turn takes it to the bottom right. Rotating first
        // would leave red at the top left.
        QTest::newRow("mirror, then turn") << QByteArray("flipHorizontal: true; rotationQuarterTurns: 1")
                                           << QList<QColor> { w, g, b, r };
        // Mirroring gives blue and white above red and green. The turn then brings red to the top
        // left and blue to the top right.
        QTest::newRow("mirror vertically, then turn") << QByteArray("flipVertical: true; rotationQuarterTurns: 1")
                                                      << QList<QColor> { r, b, g, w };
        QTest::newRow("both flips are a half turn") << QByteArray("flipHorizontal: true; flipVertical: true")
                                                    << QList<QColor> { w, b, g, r };
        QTest::newRow("half turn") << QByteArray("rotationQuarterTurns: 2") << QList<QColor> { w, b, g, r };
        // The turned order is blue, red, white, green. Each becomes its luma: 0.072 · 255 = 18,
        // 0.213 · 255 = 54, white stays 255, and 0.715 · 255 = 182.
        QTest::newRow("filter and turn together")
            << QByteArray("rotationQuarterTurns: 1; saturation: 0")
            << QList<QColor> { QColor(18, 18, 18), QColor(54, 54, 54), QColor(255, 255, 255), QColor(182, 182, 182) };
    }

    void mirrorThenRotateOnAnAsymmetricFrame()
    {
        QFETCH(QByteArray, effects);
        QFETCH(QList<QColor>, expected);
        const QList<QColor> got = quadrants(effects);
        // Stops here when the scene failed to load, before the loop indexes an empty list.
        QCOMPARE(got.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(closeTo(got[i], expected[i]),
                     qPrintable(QStringLiteral("quadrant %1: %2, expected %3")
                                    .arg(i)
                                    .arg(channelsText(got[i]), channelsText(expected[i]))));
        if (QTest::currentDataTag() == QByteArray("mirror, then turn"))
            save(grab(), QStringLiteral("effects_mirror_then_turn"));
    }

    void bothFlipsPaintExactlyAHalfTurn()
    {
        QVERIFY(show(quadrantScene("flipHorizontal: true; flipVertical: true"), QSize(200, 200)));
        // The image is a copy of the pixels and outlives the view, which the next show replaces.
        const QImage flipped = grab();
        QVERIFY(show(quadrantScene("rotationQuarterTurns: 2"), QSize(200, 200)));
        // The whole images are compared without tolerance, so edges and borders between the
        // quadrants count too.
        QCOMPARE(grab(), flipped);
    }

    void quarterTurnKeepsTheBoxAndMapsPointers()
    {
        // A wide box: the turned picture paints rotated inside the same box; a click lands on the child through
        // the same transform.
        const QByteArray qml = "import QtQuick\nimport Velmora.Features\nItem {\n property point hit: Qt.point(-1, -1)\n"
                               " StreamVideoEffects { objectName: 'fx'; width: 300; height: 100; rotationQuarterTurns: 1\n"
                               "  Rectangle { id: child; anchors.fill: parent; color: 'red'\n"
                               "   Rectangle { width: 30; height: parent.height; color: 'blue' }\n"
                               "   MouseArea { anchors.fill: parent; onClicked: m => hit = Qt.point(m.x, m.y) } } } }\n";
        QQuickItem *root = show(qml, QSize(300, 100));
        QVERIFY(root);
        QQuickItem *fx = root->findChild<QQuickItem *>(QStringLiteral("fx"));
        // The turn is a transform only: the item keeps its width of 300 for layout instead of
        // swapping it with the height.
        QCOMPARE(fx->width(), 300.0);
        const QImage image = grab();
        // The child's left strip (blue) is now across the top of the turned picture, which spans y −100..200:
        // within the box, the band at x 140..160 is red and the outer columns are empty.
        QVERIFY2(closeTo(image.pixelColor(150, 50), Qt::red), qPrintable(channelsText(image.pixelColor(150, 50))));
        // The turned picture is 100 px wide around the centre, x 100..200, so column 20 shows the
        // background.
        QCOMPARE(image.pixelColor(20, 50), QColor(Qt::black));
        // Clicking the box's centre hits the child's centre.
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, QPoint(150, 50));
        QCOMPARE(root->property("hit").toPointF(), QPointF(150, 50));
        // Turned clockwise, the child's right runs down the screen: 40 px below the centre is 40 px right of it.
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, QPoint(150, 90));
        QCOMPARE(root->property("hit").toPointF(), QPointF(190, 50));
    }

    void overlays()
    {
        // The 72 samples run at 0.58, 1.0, 0.32 and again 1.0, changing at indices 20, 40 and 50,
        // so the first and last points have known heights. Months count from 0 in a JavaScript
        // Date, so month 2 is March.
        const QByteArray qml = "import QtQuick\nimport Velmora.Features\nRectangle {\n color: '#3a404f'\n"
                               " property list<real> history: { const a = []; for (let i = 0; i < 72; ++i)"
                               "  a.push(i < 20 ? 0.58 : (i < 40 ? 1.0 : (i < 50 ? 0.32 : 1.0))); return a }\n"
                               " StreamTimeOverlay { objectName: 'clock24'; x: 12; y: 12; use24HourClock: true;"
                               "  time: new Date(2026, 2, 1, 7, 5, 9) }\n"
                               " StreamTimeOverlay { objectName: 'clock12'; x: 12; y: 44; use24HourClock: false;"
                               "  time: new Date(2026, 2, 1, 23, 59, 59) }\n"
                               " QualityHistoryOverlay { objectName: 'card'; x: 12; y: 80; title: 'Connection quality';"
                               "  label: 'Good - Balanced 720p/24fps'; footer: 'Quality over time'; samples: history }\n"
                               " QualityHistoryOverlay { objectName: 'empty'; x: 220; y: 80; title: 'Connection quality';"
                               "  label: 'Starting'; footer: 'Quality over time' }\n"
                               " QualityHistoryOverlay { x: 12; y: 200; title: 'A title long enough to be cut off at the end';"
                               "  label: 'Failed - a long quality description that does not fit'; footer: 'Quality over time' } }\n";
        QQuickItem *root = show(qml, QSize(430, 320));
        QVERIFY(root);

        // Both clocks contain an item named timeText, so the overlay is found first and the label
        // inside it. The results are not checked for null: both names have to exist in the scene.
        const auto text = [root](const char *overlay, const char *label) {
            QQuickItem *o = root->findChild<QQuickItem *>(QLatin1String(overlay));
            return o->findChild<QObject *>(QLatin1String(label))->property("text").toString();
        };
        QCOMPARE(text("clock24", "timeText"), QStringLiteral("07:05:09"));
        QCOMPARE(text("clock12", "timeText"), QStringLiteral("11:59:59 PM"));

        const QImage image = grab();
        save(image, QStringLiteral("overlays"));

        // The newest point's dot sits on the chart's right edge at the top (score 1) in pure green; the oldest
        // point (0.58) starts at the left edge.
        QQuickItem *chart = root->findChild<QQuickItem *>(QStringLiteral("card"))
                                ->findChild<QQuickItem *>(QStringLiteral("qualityChart"));
        QVERIFY(chart);
        const double inset = chart->property("inset").toDouble();
        // The plot is the chart less the inset on each side, so score 1 lies at y = inset and the
        // newest sample at width - inset.
        const QPointF topRight = chart->mapToScene(QPointF(chart->width() - inset, inset));
        // One pixel inwards from the corner, to land inside the dot rather than on its edge.
        const QColor dot = image.pixelColor(topRight.toPoint() + QPoint(-1, 1));
        QVERIFY2(closeTo(dot, QColor(0x23, 0xC4, 0x83), 2), qPrintable(channelsText(dot)));
        const double chartHeight = chart->height() - 2 * inset;
        // A score s lies at inset + chartHeight · (1 - s), so 0.58 is 42 % of the way down. One
        // pixel to the right moves the probe onto the line.
        const QPointF firstPoint = chart->mapToScene(QPointF(inset + 1, inset + chartHeight * (1 - 0.58)));
        const QColor first = image.pixelColor(firstPoint.toPoint());
        // The tolerance is wide because a pixel of a thin line may be blended with what lies
        // behind it.
        QVERIFY2(closeTo(first, qualityColorOf("Good"), 40), qPrintable(channelsText(first)));

        // The empty card: a dot at the right edge, at 45 % of the height, in the "Starting" colour, and no line.
        QQuickItem *empty = root->findChild<QQuickItem *>(QStringLiteral("empty"))
                                ->findChild<QQuickItem *>(QStringLiteral("qualityChart"));
        // Inset and chart height are those of the first card, so this holds only while both charts
        // have the same size and inset. A score of 0.45 lies 55 % of the way down.
        const QPointF emptyDot = empty->mapToScene(QPointF(empty->width() - inset - 1.5, inset + chartHeight * 0.55));
        QVERIFY2(closeTo(image.pixelColor(emptyDot.toPoint()), QColor(142, 120, 88), 3),
                 qPrintable(channelsText(image.pixelColor(emptyDot.toPoint()))));
        const QPointF emptyMiddle = empty->mapToScene(QPointF(empty->width() / 2, inset + chartHeight * 0.55));
        // A line drawn from the left edge at that height would cross this point. At least one
        // channel has to differ by more than 30 from the dot's colour.
        QVERIFY(!closeTo(image.pixelColor(emptyMiddle.toPoint()), QColor(142, 120, 88), 30));
    }

    void motionEditorDragStoresTheArea()
    {
        // The page receives pointers to the editor and the texts, both local to this function.
        // They must outlive the page, hence the explicit cleanup at the end.
        MotionAreaEditorState editor;
        editor.setPictureBytes(sampleNurseryPicture());
        editor.setAspect(16.0 / 9.0);
        AppTexts texts;
        const QByteArray qml = "import QtQuick\nimport Velmora.Features\nMotionAreaEditorPage { }\n";
        QQuickItem *page = show(qml, QSize(800, 560),
                                { { QStringLiteral("editor"), QVariant::fromValue(&editor) },
                                  { QStringLiteral("texts"), QVariant::fromValue<QObject *>(&texts) } });
        QVERIFY(page);
        QObject *instructions = page->findChild<QObject *>(QStringLiteral("instructions"));
        // The dialog opens over time, so the test waits before it looks for the button and clicks.
        QTRY_VERIFY(instructions->property("opened").toBool());
        save(grab(), QStringLiteral("motion_editor_instructions"));
        QQuickItem *ok = instructions->findChild<QQuickItem *>(QStringLiteral("instructionsOk"));
        QVERIFY(ok);
        QTest::mouseClick(_view.get(), Qt::LeftButton, {},
                          ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
        // While the dialog is still visible it could take the mouse, so the drag waits until it
        // has gone.
        QTRY_VERIFY(!instructions->property("visible").toBool());

        QQuickItem *box = page->findChild<QQuickItem *>(QStringLiteral("pictureBox"));
        QVERIFY(box);
        QVERIFY(std::abs(box->width() / box->height() - 16.0 / 9.0) < 0.01);
        // Turns fractions of the picture box into window pixels, the same 0..1 scale the editor
        // uses for its area. The drag thus stays valid whatever size the layout gives the box.
        const auto at = [box](double x, double y) {
            return box->mapToScene(QPointF(x * box->width(), y * box->height())).toPoint();
        };
        // Dragged from the bottom right to the top left. Ten steps of 0.06 and 0.05 lead from
        // (0.8, 0.8) to (0.2, 0.3), and the stored area must still have a positive size: left 0.2,
        // top 0.3, width 0.6, height 0.5.
        QTest::mousePress(_view.get(), Qt::LeftButton, {}, at(0.8, 0.8));
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(_view.get(), at(0.8 - 0.06 * step, 0.8 - 0.05 * step));
        QTest::mouseRelease(_view.get(), Qt::LeftButton, {}, at(0.2, 0.3));
        const QRectF area = editor.area();
        // Pixel positions in the box limit the precision to a pixel of its width and height.
        QVERIFY2(std::abs(area.left() - 0.2) < 0.003 && std::abs(area.top() - 0.3) < 0.005
                     && std::abs(area.width() - 0.6) < 0.003 && std::abs(area.height() - 0.5) < 0.005,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(area.left()).arg(area.top()).arg(area.width())
                                .arg(area.height())));
        const QImage image = grab();
        save(image, QStringLiteral("motion_editor"));
        // Outside the area the still is darkened; inside it is tinted, not darkened.
        const QColor outside = image.pixelColor(at(0.1, 0.1));
        // The area spans x 0.2..0.8 and y 0.3..0.8, so this point is inside it and (0.1, 0.1) is
        // outside.
        const QColor inside = image.pixelColor(at(0.5, 0.35));
        QVERIFY2(inside.lightness() > outside.lightness(), qPrintable(channelsText(inside) + channelsText(outside)));

        // Apply hands the working copy back; the back control returns nothing.
        QSignalSpy applied(page, SIGNAL(applied()));
        QSignalSpy closed(page, SIGNAL(closed()));
        // Applying leaves the page open, so the second button can still be clicked. One signal of
        // each kind afterwards shows that neither button also triggers the other's.
        for (const char *name : { "applyEditor", "closeEditor" }) {
            QQuickItem *button = page->findChild<QQuickItem *>(QLatin1String(name));
            QTest::mouseClick(_view.get(), Qt::LeftButton, {},
                              button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        }
        QCOMPARE(applied.count(), 1);
        QCOMPARE(closed.count(), 1);
        cleanup(); // the page goes before the editor it shows
    }

    void zoneEditorDrawsAndRemovesZones()
    {
        DangerZoneEditorState editor;
        editor.setPictureBytes(sampleNurseryPicture());
        // The zones span x 0.22..0.42, y 0.5..0.7 and x 0.35..0.5, y 0.6..0.75. They overlap in x
        // 0.35..0.42, y 0.6..0.7, where the tap below lands.
        editor.setZones({ StreamVideoZone(0.22, 0.5, 0.2, 0.2), StreamVideoZone(0.35, 0.6, 0.15, 0.15) });
        AppTexts texts;
        // Without the instructions nothing lies between the mouse and the picture, so drawing can
        // start at once.
        const QByteArray qml =
            "import QtQuick\nimport Velmora.Features\nDangerZoneEditorPage { showInstructions: false }\n";
        QQuickItem *page = show(qml, QSize(800, 560),
                                { { QStringLiteral("editor"), QVariant::fromValue(&editor) },
                                  { QStringLiteral("texts"), QVariant::fromValue<QObject *>(&texts) } });
        QVERIFY(page);
        QQuickItem *box = page->findChild<QQuickItem *>(QStringLiteral("pictureBox"));
        const auto at = [box](double x, double y) {
            return box->mapToScene(QPointF(x * box->width(), y * box->height())).toPoint();
        };
        // Draw a zone over the window.
        QTest::mousePress(_view.get(), Qt::LeftButton, {}, at(0.7, 0.15));
        // Five steps of 0.04 and 0.03 end at (0.9, 0.3), where the button is then released.
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(_view.get(), at(0.7 + 0.04 * step, 0.15 + 0.03 * step));
        // While the button is held the zone is only pending; the release adds it to the two given
        // ones.
        QCOMPARE(editor.hasPendingZone(), true);
        save(grab(), QStringLiteral("zone_editor_drawing"));
        QTest::mouseRelease(_view.get(), Qt::LeftButton, {}, at(0.9, 0.3));
        QCOMPARE(editor.zoneCount(), 3);
        save(grab(), QStringLiteral("zone_editor"));

        // A tap in the overlap removes the later zone only.
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, at(0.4, 0.65));
        // Three zones less one. The first is compared below because it also covers the tapped
        // point and must survive unchanged.
        QCOMPARE(editor.zoneCount(), 2);
        QVERIFY(editor.zones().first() == StreamVideoZone(0.22, 0.5, 0.2, 0.2));

        QQuickItem *clear = page->findChild<QQuickItem *>(QStringLiteral("clearZones"));
        // A disabled button would ignore the click, so it has to be enabled while zones remain.
        QVERIFY(clear->isEnabled());
        QTest::mouseClick(_view.get(), Qt::LeftButton, {},
                          clear->mapToScene(QPointF(clear->width() / 2, clear->height() / 2)).toPoint());
        QCOMPARE(editor.zoneCount(), 0);
        QTRY_VERIFY(!clear->isEnabled());
        save(grab(), QStringLiteral("zone_editor_cleared"));
        cleanup(); // the page goes before the editor it shows
    }

private:
    // QTest runs private slots as tests. This helper is declared outside the slots section, so it
    // is not taken for one.
    static QColor qualityColorOf(const char *label);
};

QColor TestWidgetRendering::qualityColorOf(const char *label)
{
    return qualityColorForLabel(QLatin1String(label));
}

// Windows and mouse events need a GUI application, which this main creates before the tests run.
QTEST_MAIN(TestWidgetRendering)
#include "tst_widget_rendering.moc"
