/*
 * Sends made-up pointer events to the motion area and danger zone editors in a box of fixed size
 * and checks the settings, zones and signals that come out. Points are written as fractions of the
 * box and turned into pixels just before they are sent, because the editors take pixels together
 * with the box size. Tests that look at the state in the middle of a gesture send press, move and
 * release themselves. The remaining tests feed encoded pictures to imageAspect() and give
 * EditorPictureCapture futures that they finish, fail or leave open, so no camera is needed.
 */
#include <QtTest>

#include <QBuffer>
#include <QImage>
#include <QPromise>

#include "widgets/danger_zone_editor_state.h"
#include "widgets/editor_geometry.h"
#include "widgets/editor_picture_capture.h"
#include "widgets/motion_area_editor_state.h"

namespace {

const QSizeF kBox(400, 225);

// Does not clamp: (1.7, -0.4) becomes (680, -90), which is how a row below drags outside the box.
QPointF px(double x, double y)
{
    return QPointF(x * kBox.width(), y * kBox.height());
}

// Passes through the midpoint first, so the editor has to follow a changing position and keep only
// the last one.
void drag(PictureEditorState &editor, QPointF from, QPointF to)
{
    editor.pointerPressed(px(from.x(), from.y()), kBox);
    editor.pointerMoved(px((from.x() + to.x()) / 2, (from.y() + to.y()) / 2), kBox);
    editor.pointerMoved(px(to.x(), to.y()), kBox);
    editor.pointerReleased(px(to.x(), to.y()), kBox);
}

void tap(PictureEditorState &editor, QPointF at)
{
    editor.pointerPressed(px(at.x(), at.y()), kBox);
    editor.pointerReleased(px(at.x(), at.y()) + QPointF(1, 1), kBox); // a little jitter is still a tap
}

// Values go from fractions to pixels and back, which can change their last bits, so an exact
// comparison could fail.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

bool sameZone(const StreamVideoZone &a, const StreamVideoZone &b)
{
    return near(a.left(), b.left()) && near(a.top(), b.top()) && near(a.width(), b.width())
        && near(a.height(), b.height());
}

// Real PNG bytes in one flat colour; the tests that use them care about the size and whether the
// data decodes.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Lets a zone be stored in a QVariant, which the data column and QFETCH below rely on.
Q_DECLARE_METATYPE(StreamVideoZone)

class TestPictureEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The area runs between the smaller and larger coordinates, then gets a minimum side of 0.05
    // and is kept inside the box. From 0.99 to 1.0 the width 0.01 grows to 0.05, which would end
    // at 1.04, so the left edge moves back to 0.95. A drag to (1.7, -0.4) is held at (1, 0).
    void motionDragDrawsANewArea_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRectF>("area");
        QTest::newRow("up and left") << QPointF(0.8, 0.8) << QPointF(0.2, 0.3) << QRectF(0.2, 0.3, 0.6, 0.5);
        QTest::newRow("down and right") << QPointF(0.1, 0.2) << QPointF(0.5, 0.9) << QRectF(0.1, 0.2, 0.4, 0.7);
        QTest::newRow("short drag keeps the minimum size")
            << QPointF(0.5, 0.5) << QPointF(0.52, 0.9) << QRectF(0.5, 0.5, 0.05, 0.4);
        QTest::newRow("minimum width at the right edge stays inside")
            << QPointF(0.99, 0.2) << QPointF(1.0, 0.6) << QRectF(0.95, 0.2, 0.05, 0.4);
        QTest::newRow("outside the box is held at its edges")
            << QPointF(0.5, 0.5) << QPointF(1.7, -0.4) << QRectF(0.5, 0.0, 0.5, 0.5);
    }

    void motionDragDrawsANewArea()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QRectF, area);
        MotionAreaEditorState editor;
        // An existing area is replaced, never moved or resized.
        editor.setSettings(StreamVideoSettings().copyWith(
            { .motionRegionLeft = 0.3, .motionRegionTop = 0.3, .motionRegionWidth = 0.2, .motionRegionHeight = 0.2 }));
        // Rows that start at (0.5, 0.5) press exactly on the old area's bottom right corner, 0.3 +
        // 0.2, and must still draw a new one.
        drag(editor, from, to);
        const StreamVideoSettings &s = editor.settings();
        QVERIFY2(near(s.motionRegionLeft(), area.left()) && near(s.motionRegionTop(), area.top())
                     && near(s.motionRegionWidth(), area.width()) && near(s.motionRegionHeight(), area.height()),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(s.motionRegionLeft())
                                .arg(s.motionRegionTop())
                                .arg(s.motionRegionWidth())
                                .arg(s.motionRegionHeight())));
    }

    void motionTapAndFullImage()
    {
        MotionAreaEditorState editor;
        const StreamVideoSettings start = StreamVideoSettings().copyWith(
            { .brightness = 1.3, .motionRegionLeft = 0.1, .motionRegionTop = 0.2, .motionRegionWidth = 0.3 });
        editor.setSettings(start);
        QSignalSpy changed(&editor, &MotionAreaEditorState::settingsChanged);
        tap(editor, QPointF(0.7, 0.7));
        // A tap must not shrink the area to the minimum size at that point, nor announce a change
        // that did not happen.
        QCOMPARE(editor.settings(), start);
        QCOMPARE(changed.count(), 0);

        editor.resetToFullImage();
        QCOMPARE(editor.area(), QRectF(0, 0, 1, 1));
        QCOMPARE(editor.settings().brightness(), 1.3); // the rest of the working copy is kept
    }

    // The side is the larger of the two distances, measured in fractions: 0.1 across and 0.4 down
    // give 0.4, which is 160 by 90 pixels in this box. Dragging up and left, the start stays the
    // bottom right corner. In the last row 0.02 grows to 0.05 and the corner moves from 0.98 to
    // 0.95 to fit.
    void squareFromDragTable_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<StreamVideoZone>("zone");
        QTest::newRow("down right") << QPointF(0.5, 0.5) << QPointF(0.6, 0.9) << StreamVideoZone(0.5, 0.5, 0.4, 0.4);
        QTest::newRow("up left") << QPointF(0.5, 0.5) << QPointF(0.4, 0.45) << StreamVideoZone(0.4, 0.4, 0.1, 0.1);
        QTest::newRow("corner moved inside")
            << QPointF(0.98, 0.98) << QPointF(1, 1) << StreamVideoZone(0.95, 0.95, 0.05, 0.05);
    }

    void squareFromDragTable()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(StreamVideoZone, zone);
        DangerZoneEditorState editor;
        drag(editor, from, to);
        QCOMPARE(editor.zones().size(), 1);
        QVERIFY(sameZone(editor.zones().first(), zone));
        // The same drag without the trip through pixels must give the same square.
        QVERIFY(sameZone(squareFromDrag(from, to), zone));
    }

    void thirteenthZoneIsNotAdded()
    {
        DangerZoneEditorState editor;
        // Each drag is 0.06 wide and 0.1 high, so its side is 0.1 while the step is 0.08: every
        // zone after the first starts inside the one before and must still be added. The last
        // starts at 0.02 + 11 * 0.08 = 0.9 and just reaches the right edge.
        for (int i = 0; i < 12; ++i)
            drag(editor, QPointF(0.02 + i * 0.08, 0.1), QPointF(0.08 + i * 0.08, 0.2));
        QCOMPARE(editor.zoneCount(), 12);
        const QList<StreamVideoZone> twelve = editor.zones();

        // The pending zone still shows while drawing the thirteenth, and disappears on release.
        QSignalSpy pending(&editor, &DangerZoneEditorState::pendingZoneChanged);
        editor.pointerPressed(px(0.3, 0.5), kBox);
        editor.pointerMoved(px(0.5, 0.8), kBox);
        QVERIFY(editor.hasPendingZone());
        editor.pointerReleased(px(0.5, 0.8), kBox);
        QVERIFY(!editor.hasPendingZone());
        QCOMPARE(editor.zones(), twelve);
        // One change when the pending zone appears and one when it goes; the spy was made after
        // the first twelve drags.
        QCOMPARE(pending.count(), 2);
    }

    void tapRemovesTheZoneUnderIt()
    {
        DangerZoneEditorState editor;
        editor.setZones({ StreamVideoZone(0.1, 0.1, 0.4, 0.4), StreamVideoZone(0.3, 0.3, 0.4, 0.4),
                          StreamVideoZone(0.8, 0.05, 0.05, 0.05) });
        QSignalSpy changed(&editor, &DangerZoneEditorState::zonesChanged);

        tap(editor, QPointF(0.9, 0.9)); // outside every zone
        QCOMPARE(editor.zoneCount(), 3);
        // The badge of the small zone sticks out to its left (its left edge is 26 px left of the zone's right edge);
        // a tap there hits no zone.
        tap(editor, QPointF(317.0 / kBox.width(), 16.0 / kBox.height()));
        // The zone starts at 0.8 * 400 = 320, three pixels right of the tap, while y = 16 is
        // within its 11.25 to 22.5; only the left edge keeps the tap out.
        QCOMPARE(editor.zoneCount(), 3);
        QCOMPARE(changed.count(), 0);

        tap(editor, QPointF(0.4, 0.4)); // inside both big zones: the later one goes
        QCOMPARE(editor.zones(), (QList<StreamVideoZone> { StreamVideoZone(0.1, 0.1, 0.4, 0.4),
                                                          StreamVideoZone(0.8, 0.05, 0.05, 0.05) }));
        // This is the corner 0.1 + 0.4 of the first zone. tap() releases one pixel further out, so
        // the hit has to be judged by where the press was.
        tap(editor, QPointF(0.5, 0.5)); // the edge counts
        QCOMPARE(editor.zones(), (QList<StreamVideoZone> { StreamVideoZone(0.8, 0.05, 0.05, 0.05) }));
        QCOMPARE(changed.count(), 2);

        editor.clearZones();
        QCOMPARE(editor.zoneCount(), 0);
    }

    void cancelledDragAndShortPressAddNothing()
    {
        DangerZoneEditorState editor;
        editor.pointerPressed(px(0.2, 0.2), kBox);
        editor.pointerMoved(px(0.4, 0.4), kBox);
        QVERIFY(editor.hasPendingZone());
        editor.pointerCancelled();
        QVERIFY(!editor.hasPendingZone());
        QCOMPARE(editor.zoneCount(), 0); // a drag taken away adds nothing

        editor.pointerPressed(px(0.6, 0.6), kBox);
        editor.pointerMoved(px(0.6, 0.6) + QPointF(2, 2), kBox); // within the tap threshold: not a drag yet
        QVERIFY(!editor.hasPendingZone());
        // Ends as a tap, and there is no zone under it to remove.
        editor.pointerReleased(px(0.6, 0.6) + QPointF(2, 2), kBox);
        QCOMPARE(editor.zoneCount(), 0);
    }

    void imageAspectOfEncodedPictures()
    {
        // The aspect is width divided by height. The doubles are compared exactly, which works
        // because both sides divide the same whole numbers.
        QCOMPARE(imageAspect(png(1280, 720)), std::optional(1280.0 / 720.0));
        QCOMPARE(imageAspect(png(3, 4)), std::optional(0.75));
        QCOMPARE(imageAspect(QByteArray("not a picture")), std::nullopt);
        // A PNG's signature and header chunk take 33 bytes, so the size can still be read from
        // these 40; the picture must be refused all the same.
        QCOMPARE(imageAspect(png(64, 64).left(40)), std::nullopt); // cut off after the header
    }

    void captureEndsInAPictureOrNoneAndAlwaysClearsBusy()
    {
        EditorPictureCapture capture;
        QSignalSpy taken(&capture, &EditorPictureCapture::pictureTaken);
        QSignalSpy none(&capture, &EditorPictureCapture::noPicture);

        QPromise<QByteArray> promise;
        // True means that an attempt was started, not that it will bring a picture: the failing
        // attempts below return true as well.
        QVERIFY(capture.capture([&] { return promise.future(); }));
        QVERIFY(capture.busy());
        QVERIFY(!capture.capture([&] { return promise.future(); })); // one attempt at a time
        promise.start();
        promise.addResult(png(1280, 720));
        promise.finish();
        // Runs the event loop until the signal comes, since the result may be delivered through
        // it.
        QTRY_COMPARE(taken.count(), 1);
        QVERIFY(!capture.busy());
        const EditorPicture picture = taken.first().first().value<EditorPicture>();
        QVERIFY(near(picture.aspect, 16.0 / 9.0));
        QVERIFY(!picture.bytes.isEmpty());

        // A future that finishes normally with empty or undecodable bytes counts as no picture.
        // The local promise may go away on return, because the future keeps the shared result.
        for (const QByteArray &bytes : { QByteArray(), QByteArray("garbage") }) {
            QVERIFY(capture.capture([&] {
                QPromise<QByteArray> p;
                p.start();
                p.addResult(bytes);
                p.finish();
                return p.future();
            }));
            QTRY_VERIFY(!capture.busy());
        }
        // With no function to call, the attempt still starts and ends, and so does the next one,
        // where the exception must not leave capture().
        QVERIFY(capture.capture({}));
        QVERIFY(capture.capture([]() -> QFuture<QByteArray> { throw std::runtime_error("no camera"); }));
        // Two unusable results, the empty function and the exception make four. Nothing waits
        // before this check, so the last two must end inside capture() itself.
        QCOMPARE(none.count(), 4);
        QCOMPARE(taken.count(), 1);
        QVERIFY(!capture.busy());
    }

    void aStillThatNeverArrivesFreesTheButtons()
    {
        EditorPictureCapture capture;
        capture.setTimeoutMs(50);
        QSignalSpy taken(&capture, &EditorPictureCapture::pictureTaken);
        QSignalSpy none(&capture, &EditorPictureCapture::noPicture);
        QPromise<QByteArray> late;
        // The promise is not even started yet, so only the 50 ms timeout can end this attempt.
        QVERIFY(capture.capture([&] { return late.future(); }));
        QTRY_COMPARE(none.count(), 1);
        QVERIFY(!capture.busy());

        // The late still belongs to the ended attempt and opens nothing.
        late.start();
        late.addResult(png(640, 360));
        late.finish();
        // Gives the event loop time to deliver the late result; without it the zero below would
        // prove nothing.
        QTest::qWait(20);
        QCOMPARE(taken.count(), 0);
        QVERIFY(!capture.busy());
    }
};

// QImage and the event loop work without a GUI application, so this test needs no display.
QTEST_GUILESS_MAIN(TestPictureEditors)
#include "tst_picture_editors.moc"
