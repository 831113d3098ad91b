// The recording indicator and the snapshot preview on a real X display over the real camera station, narrow and
// wide, and gone in picture-in-picture. Screenshots go to <build>/screenshots/viewer for a person to look at.
#include <QDir>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "features/startup/app_shell.h"
#include "platform/media/media_runtime.h"
#include "viewer_media_fixture.h"
#include "support/quick_items.h"
#include "support/test_paths.h"

// Registers the statically linked QML plugin with this test binary, so that the `import
// Velmora.Features` in openScreen can resolve.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// Walks from the item up to the root and gives up at the first hidden ancestor. A null item skips
// the loop and counts as not shown, so the result of item() can be passed in unchecked.
bool shownOnScreen(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible())
            return false;
    }
    return item != nullptr;
}

} // namespace

// Each data row builds its own viewer, camera and window. The test drives the state through
// activateControl, then reads the result back from the QML items by object name and compares their
// rectangles in scene coordinates.
class TestViewerCaptureViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        MediaRuntime::requestTestSource(true);
        QDir().mkpath(screenshotDir());
    }

    void cleanup()
    {
        // The window goes first because its QML holds a pointer to the state, and the engine
        // follows the objects it created. The state is disposed before it is destroyed, and the
        // installation goes last because the shell was built on its app state. This also runs
        // after a row that failed early, when the state may still be null.
        _root.reset();
        _engine.reset();
        if (_state)
            _state->dispose();
        _state.reset();
        _camera.reset();
        _shell.reset();
        _viewer.reset();
    }

    void indicatorAndPreviewCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1280;
    }
    void indicatorAndPreviewCard()
    {
        QFETCH(int, width);
        // Goes into the screenshot names, so the 420 row and the 1280 row do not overwrite each
        // other's pictures.
        const QString size = width > 800 ? QStringLiteral("wide") : QStringLiteral("narrow");
        QVERIFY(_captures.isValid());
        _viewer = std::make_unique<ViewerInstallation>();
        _shell = std::make_unique<AppShell>(_viewer->appState(), QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(_shell.get());
        // Captures go to the temporary directory, which lets the saved message be checked below
        // against a known path.
        _viewer->appState().saveMonitorSettings(_viewer->appState().monitorSettings().copyWith(
            { .captureStorageMode = QStringLiteral("custom"), .captureStorageDirectory = _captures.path() }));
        _camera = std::make_unique<LanCamera>();
        QVERIFY(_camera->start(false));
        QVERIFY(openScreen(width, 800));
        QTRY_COMPARE(_state->pictureContent(), ViewerScreenState::PictureContent::Video);
        // Recording and snapshot start only once frames are being decoded, so both have a picture
        // to work on.
        QTRY_VERIFY(framesOf(*_state) > 10);

        _state->activateControl(QStringLiteral("record"));
        QTRY_VERIFY(shownOnScreen(item("recordingIndicator")));
        // The time counts up from 00:00 (how far it has gone when looked at depends on the machine's load).
        const QRegularExpression counting(QStringLiteral("^Recording 00:(0[1-9]|[1-5][0-9])$"));
        // Seconds 01 to 59 match: "Recording 00:07" passes, while "Recording 00:00" is retried
        // until the label has moved on.
        QTRY_VERIFY(counting.match(item("recordingLabel")->property("text").toString()).hasMatch());
        _state->activateControl(QStringLiteral("snapshot"));
        QTRY_VERIFY(shownOnScreen(item("snapshotPreview")));
        QTRY_COMPARE(item("snapshotPicture")->property("status").toInt(), 1 /* Image.Ready */);

        // The indicator at the top centre; the card centred just above the controls sheet.
        const QRectF indicator = sceneRect("recordingIndicator");
        const QRectF card = sceneRect("snapshotPreview");
        const QRectF sheet = sceneRect("controlsSheet");
        // Centred means within 2 pixels: at width 420 the centre must lie between 208 and 212.
        QVERIFY(qAbs(indicator.center().x() - width / 2.0) < 2);
        QVERIFY(indicator.top() < 200);
        QVERIFY(!indicator.intersects(sceneRect("statusPill")));
        QVERIFY(qAbs(card.center().x() - width / 2.0) < 2);
        // The card must end at most 40 pixels above the sheet without overlapping it: with the
        // sheet's top at 600, a bottom edge of 570 passes, 560 or 601 does not.
        QVERIFY2(card.bottom() <= sheet.top() && card.bottom() > sheet.top() - 40, qPrintable(QString::number(card.bottom())));
        QVERIFY(card.width() <= width);
        shoot(QStringLiteral("viewer-%1-recording-snapshot").arg(size));

        // Stopping once the file has begun (its first key frame may take a while on a loaded machine): the saved
        // recording's snack bar shows with its share action.
        QTRY_VERIFY(_state->media()->recorder().fileStarted());
        _state->activateControl(QStringLiteral("record"));
        // Checked without waiting: the indicator must be gone by the time activateControl returns.
        QVERIFY(!shownOnScreen(item("recordingIndicator")));
        QQuickItem *snack = item("captureSnackBar");
        QTRY_VERIFY(shownOnScreen(snack));
        // Starts only after the message was first seen, so it measures slightly less than the full
        // showing time. The lower bound further down allows 1000 ms for that.
        QElapsedTimer savedShown;
        savedShown.start();
        QVERIFY(snack->property("message").toString().startsWith(QStringLiteral("Recording saved: ") + _captures.path()));
        QVERIFY(shownOnScreen(findItem(snack, QLatin1String("snackBarAction"))));
        shoot(QStringLiteral("viewer-%1-recording-saved").arg(size));
        // The message covers none of the controls: one tap on Snapshot takes a snapshot.
        QVERIFY2(!sceneRect("captureSnackBar").intersects(sceneRect("controlsSheet")), "the message covers the controls");
        // Created after the first snapshot and before the click, so it counts the click's snapshot
        // alone.
        QSignalSpy snapshots(&_state->media()->snapshots(), &ViewerSnapshot::snapshotWritten);
        QQuickItem *snapshotButton = item("snapshotButton");
        QVERIFY(shownOnScreen(snapshotButton));
        // A real mouse event through the window, unlike activateControl: an item lying over the
        // button could take it instead.
        QTest::mouseClick(_window, Qt::LeftButton, {},
            snapshotButton->mapToScene(QPointF(snapshotButton->width() / 2, snapshotButton->height() / 2)).toPoint());
        QTRY_COMPARE(snapshots.size(), 1);
        QVERIFY(shownOnScreen(snack)); // and the message stays with its action
        QTRY_VERIFY(!sceneRect("captureSnackBar").intersects(sceneRect("snapshotPreview")));
        // For its set time, not for good: it lies over the picture.
        QTRY_VERIFY_WITH_TIMEOUT(!shownOnScreen(snack), ViewerRecording::kSavedNoteMs + 5000);
        QVERIFY2(savedShown.elapsed() >= ViewerRecording::kSavedNoteMs - 1000, qPrintable(QString::number(savedShown.elapsed())));

        // In picture-in-picture neither shows, though a recording goes on.
        _state->activateControl(QStringLiteral("record"));
        _state->activateControl(QStringLiteral("snapshot"));
        // Seeing the preview first gives its absence in picture-in-picture a meaning.
        QTRY_VERIFY(shownOnScreen(item("snapshotPreview")));
        // The replacement service has to be in place before enterPictureInPicture is called.
        _state->setBackgroundModeService(BackgroundModeService(std::make_shared<EnteringChannel>()));
        _state->enterPictureInPicture();
        QTRY_VERIFY(_state->inPictureInPicture());
        QVERIFY(!shownOnScreen(item("recordingIndicator")));
        QVERIFY(!shownOnScreen(item("snapshotPreview")));
        // Read from the state itself, since a hidden indicator looks the same whether recording
        // stopped or not.
        QVERIFY(_state->_recording);
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    // Needs a started camera, whose port, stream id and pairing code make up the saved entry.
    // Failures come back as false for the caller's QVERIFY.
    bool openScreen(int width, int height)
    {
        const AppState &app = *_camera->installation.appState;
        const StreamHistoryItem saved = _viewer->save({ .name = "Nursery", .streamId = app.sourceStreamId(),
            .code = app.sourcePairingCode(), .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(_camera->port),
            .serverHttp = QStringLiteral("http://127.0.0.1:%1").arg(_camera->port), .connectionMethod = "local" });
        _state = _viewer->open(saved, QSizeF(width, height));
        _state->setLoopbackIce(true);
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                          "ApplicationWindow { id: w; visible: true; color: 'black'\n"
                          "  property ViewerScreenState screenState\n"
                          "  ViewerScreen { anchors.fill: parent; screenState: w.screenState } }",
            QUrl());
        if (component.isError()) {
            qWarning() << component.errorString();
            return false;
        }
        _state->initState();
        // Passed as initial properties so that the state is already there when the bindings are
        // first evaluated.
        QObject *made = component.createWithInitialProperties(
            { { "screenState", QVariant::fromValue(_state.get()) }, { "width", width }, { "height", height } });
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        // The window has no parent, so _root owns it and _window merely points at the same object.
        _root.reset(made);
        _window = qobject_cast<QQuickWindow *>(made);
        return _window && QTest::qWaitForWindowExposed(_window);
    }

    QQuickItem *item(const char *name) const { return findItem(_window->contentItem(), QLatin1String(name)); }
    QRectF sceneRect(const char *name) const
    {
        QQuickItem *found = item(name);
        // A missing item gives an empty rectangle, which intersects nothing and has its centre at
        // 0.
        return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height())) : QRectF();
    }

    void shoot(const QString &name)
    {
        // A failed QVERIFY here marks the test as failed but returns from shoot alone; the calling
        // test carries on.
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    // Shared by both rows and deleted with the test object.
    QTemporaryDir _captures;
    std::unique_ptr<ViewerInstallation> _viewer;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<LanCamera> _camera;
    std::unique_ptr<ViewerScreenState> _state;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::unique_ptr<QObject> _root;
    // Valid from a successful openScreen until cleanup resets _root.
    QQuickWindow *_window = nullptr;
};

QTEST_MAIN(TestViewerCaptureViews)
#include "tst_viewer_capture_views.moc"
