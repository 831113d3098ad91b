/*
 * Runs one camera screen state, with two test cameras, behind a QML scene in a real window, and
 * checks the state and the pixels together. initTestCase starts the camera, waits until the start
 * has finished, and only then builds the scene with the state as an initial property. The three
 * tests share that state, window and scene, so whatever one leaves switched on is there for the
 * next. Each puts the state into a condition by a command or call, clicks through the window and
 * retries its checks while the event loop carries the click to the state.
 */
#include <QtTest>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include "camera_test_fixture.h"
#include "core/app_texts.h"
#include "platform/media/media_devices.h"
#include "platform/media/media_runtime.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// cameraState is required, so creating the scene without it fails. The object names are the
// handles by which the tests find the three parts.
const QByteArray kScene = R"(
import QtQuick
import Velmora.Features
Item {
    id: scene
    required property StreamScreenState cameraState
    property AppTexts texts
    NightLightLayer { objectName: "nightLight"; anchors.fill: parent; cameraState: scene.cameraState }
    OnlineVideoOverlay {
        objectName: "video"; anchors.fill: parent; cameraState: scene.cameraState; texts: scene.texts
    }
    CameraChooserDialog { objectName: "chooser"; cameraState: scene.cameraState; texts: scene.texts }
}
)";

/// The item of that object name anywhere in the scene below `root` (popups included).
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    // Walks visual children depth first, and the first match wins. Popup content hangs below the
    // window's content item rather than below the item that declares it, so a search for it has to
    // start there.
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Compares channel by channel and ignores alpha. The tolerance absorbs rounding: half of 0xFF is
// 127.5, which may be drawn as 0x7F or 0x80.
bool closeTo(QColor got, QColor want, int tolerance = 3)
{
    return std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance
        && std::abs(got.blue() - want.blue()) <= tolerance;
}

} // namespace

/// The night-light layer, the online-video overlay and the camera chooser over a running camera on the test source.
class TestCameraOverlays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before any QML that uses Quick Controls is loaded; a later
        // call has no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        MediaRuntime::requestTestSource(true);
        // Set before the state starts; the chooser test relies on finding exactly two cameras.
        MediaDevices::setTestCameraCount(2);
        _installation = std::make_unique<CameraInstallation>(
            QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
        _installation->setSettings({ .showTimeOverlay = false, .cloudStreaming = false, .localNetworkStreaming = false });
        _state = std::make_unique<StreamScreenState>(*_installation->appState);
        _state->setTiming(fastTiming());
        _state->setUrlOpener([](const QUrl &) { return true; });
        // The spy exists before initState so that an early finish is counted too. wait() only sees
        // signals that arrive while it runs, hence the second check for one already recorded.
        QSignalSpy finished(_state.get(), &StreamScreenState::startFinished);
        _state->initState();
        QVERIFY(finished.wait(kTestWaitBackstopMs) || !finished.isEmpty());
        QVERIFY(_state->hasLocalStream());

        _view = std::make_unique<QQuickView>();
        _view->engine()->addImportPath(QStringLiteral("qrc:/"));
        _view->resize(480, 320);
        QQmlComponent component(_view->engine());
        component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        _texts = std::make_unique<AppTexts>();
        _scene.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { QStringLiteral("cameraState"), QVariant::fromValue(_state.get()) },
                { QStringLiteral("texts"), QVariant::fromValue(_texts.get()) } })));
        QVERIFY(_scene);
        // This sets only the visual parent; _scene still owns the item.
        _scene->setParentItem(_view->contentItem());
        _scene->setSize(QSizeF(480, 320));
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
    }
    void cleanupTestCase()
    {
        // The scene goes first, because it was created by the view's engine and refers to the
        // state. The state goes last, once nothing on screen reads it.
        _scene.reset();
        _view.reset();
        _state.reset();
        MediaDevices::setTestCameraCount(1);
    }

    void nightLightFillsTheScreenAndATapEndsIt()
    {
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        QVERIFY((settle(_state->_applyMonitorCommand(
            "night_light", Json { { "mode", "screen" }, { "brightness", 1 }, { "color", "#FF8800" } }))));
        QImage image = grab();
        save(image, "night_light");
        QVERIFY2(closeTo(image.pixelColor(240, 160), QColor(0xFF, 0x88, 0x00)), qPrintable(image.pixelColor(240, 160).name()));
        // Half brightness: the lamp's colour at half its strength.
        QVERIFY((settle(_state->_applyMonitorCommand("night_light", Json { { "mode", "screen" }, { "brightness", 0.5 } }))));
        image = grab();
        // The second command names no colour, so this also checks that the first one is kept: 0x88
        // is 136, and half of it is 68, or 0x44. The corner pixel shows that the layer reaches the
        // edge.
        QVERIFY2(closeTo(image.pixelColor(10, 10), QColor(0x80, 0x44, 0x00)), qPrintable(image.pixelColor(10, 10).name()));
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, QPoint(240, 160));
        QTRY_VERIFY(!_state->screenLightOn());
        QVERIFY(!findItem(_scene.get(), "nightLight")->isVisible());
    }

    void onlineVideoOverlayAndItsStopButton()
    {
        // Switches only when needed, since switching a camera already in selfie mode could take it
        // out of the mode this test wants.
        if (!_state->selfieMode())
            QVERIFY(settle(_state->_switchCamera(std::nullopt)));
        QVERIFY(_state->selfieMode());
        QVERIFY(settle(_state->_applyMonitorCommand("play_video", Json { { "videoId", "abcdefghijk" } })));
        QVERIFY(_state->onlineVideoActive());
        QQuickItem *overlay = findItem(_scene.get(), "video");
        QVERIFY(overlay->isVisible());
        const QImage image = grab();
        save(image, "online_video");
        QCOMPARE(image.pixelColor(5, 300), QColor(Qt::black));
        QQuickItem *stop = findItem(overlay, "stopVideo");
        QVERIFY(stop);
        // Mouse events take window coordinates, so the button's own centre is mapped through the
        // scene first.
        const QPointF centre = stop->mapToScene(QPointF(stop->width() / 2, stop->height() / 2));
        QVERIFY(centre.x() > 240 && centre.y() < 100); // top right
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(!_state->onlineVideoActive());
        QVERIFY(!overlay->isVisible());
    }

    void chooserSwitchesToTheTappedCamera()
    {
        QSignalSpy asked(_state.get(), &StreamScreenState::cameraChooserRequested);
        _state->chooseOrSwitchCamera();
        // Read without waiting: the request must have been emitted before chooseOrSwitchCamera
        // returned.
        QCOMPARE(asked.size(), 1);
        const QVariantList cameras = asked.front().front().toList();
        QCOMPARE(cameras.size(), 2);
        QObject *chooser = _scene->findChild<QObject *>("chooser");
        // The test hands the signal's list to the dialog itself. An untyped QML function parameter
        // is passed as a QVariant.
        QVERIFY(QMetaObject::invokeMethod(chooser, "openWith", Q_ARG(QVariant, QVariant(cameras))));
        QTRY_VERIFY(chooser->property("opened").toBool());
        QTest::qWait(200);
        save(grab(), "camera_chooser");
        // The row of the camera not in use.
        const QString other = cameras.at(0).toMap().value("current").toBool() ? cameras.at(1).toMap().value("deviceId").toString()
                                                                              : cameras.at(0).toMap().value("deviceId").toString();
        // Guards the final comparison: if this camera were already selected, the tap would prove
        // nothing.
        QVERIFY(_state->selectedCameraDeviceId() != other);
        QQuickItem *row = nullptr;
        // Searched from the window's content item because the dialog is a popup, and retried
        // because its rows may appear later. The inner parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((row = findItem(_view->contentItem(), "camera_" + other)));
        const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(_state->selectedCameraDeviceId(), std::optional<QString>(other));
        QTRY_VERIFY(!chooser->property("opened").toBool());
    }

private:
    QImage grab()
    {
        _view->update();
        QTest::qWait(80);
        return _view->grabWindow();
    }
    // Writes pictures only when the environment variable names a directory. A failing QVERIFY here
    // leaves just this helper; the test is marked as failed but its body runs on.
    void save(const QImage &image, const char *name)
    {
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(image.save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    }

    // Members are destroyed in reverse order, so the installation outlives the state that was
    // built on its appState.
    std::unique_ptr<CameraInstallation> _installation;
    std::unique_ptr<StreamScreenState> _state;
    std::unique_ptr<AppTexts> _texts;
    std::unique_ptr<QQuickView> _view;
    std::unique_ptr<QQuickItem> _scene;
};

QTEST_MAIN(TestCameraOverlays)
#include "tst_camera_overlays.moc"
