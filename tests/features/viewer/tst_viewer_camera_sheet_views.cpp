// The viewer's camera sheets and dialogs on a real X display (xvfb), each opened from its control and driven by
// clicks, at a phone's and a desktop's size. Screenshots go to <build>/screenshots/viewer for a person to look at.
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "features/startup/app_shell.h"
#include "viewer_test_fixture.h"
#include "support/test_paths.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

/// The visible item of that name anywhere under `from` (popups included), or null.
QQuickItem *visibleItem(QQuickItem *from, QLatin1String name)
{
    if (!from->isVisible())
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = visibleItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TestViewerCameraSheetViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QDir().mkpath(screenshotDir()); }
    void init()
    {
        _viewer = std::make_unique<ViewerInstallation>();
        _shell = std::make_unique<AppShell>(_viewer->appState(), QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(_shell.get());
    }
    void cleanup()
    {
        _root.reset();
        _engine.reset();
        if (_state)
            _state->dispose();
        _state.reset();
        _shell.reset();
        _viewer.reset();
    }

    void sheets_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("420x800") << QSize(420, 800);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void sheets()
    {
        QFETCH(QSize, size);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        QVERIFY(openScreen(size));
        _state->_handleStatus(Json::parse(R"({"type":"status","lullabies":[{"id":"moon","name":"Moon song"},
            {"id":"stars","name":"Twinkle"}],"selectedLullabyId":"moon","cameras":[{"deviceId":"rear","label":"Back camera",
            "details":"1280x720"},{"deviceId":"front","label":"Front camera","selfie":true,"current":true}]})"));

        // Night light: the screen light shows its colours; a preset, then a custom colour from the picker, which
        // joins the recent colours; Turn on stores it.
        activate("nightLight");
        QTRY_VERIFY(item("nightLightOn"));
        QVERIFY(!item("presetColors"));
        click("segment_screen");
        QTRY_VERIFY(item("presetColors"));
        click("presetColor3");
        QTRY_COMPARE(item("presetColor3")->property("selected").toBool(), true);
        shoot("night_light_sheet" + suffix);
        click("customColorChip");
        QTRY_VERIFY(item("colorPlane"));
        QVERIFY(!item("alphaSlider"));
        QQuickItem *plane = item("colorPlane");
        click(plane, QPointF(plane->width() - 1, 1));
        shoot("night_light_picker" + suffix);
        click("pickerApply");
        QTRY_VERIFY(!item("colorPlane"));
        QTRY_VERIFY(item("recentColor0"));
        shoot("night_light_recent" + suffix);
        click("nightLightOn");
        QTRY_VERIFY(!item("nightLightOn"));
        const BabyMonitorSettings &stored = _viewer->appState().monitorSettings();
        QCOMPARE(stored.nightLightMode(), QStringLiteral("screen"));
        // The plane's top right corner: the preset's hue at full saturation and value, opaque.
        const QColor picked = QColor::fromRgba(QRgb(stored.nightLightColor()));
        QVERIFY2(picked.hsvSaturation() > 250 && picked.value() > 250, qPrintable(picked.name()));
        QCOMPARE(picked.alpha(), 255);
        QCOMPARE(stored.recentNightLightColors(), QList<qint64>({ stored.nightLightColor() }));
        QVERIFY(_state->cameraStatus().nightLightActive);

        // Lullaby: the camera's choice in the drop-down, a timer, Play stores the choice.
        activate("lullaby");
        QTRY_VERIFY(item("soundPlay"));
        QCOMPARE(item("lullabyChoice")->property("displayText").toString(), QStringLiteral("Moon song"));
        QCOMPARE(item("volumeText")->property("text").toString(), QStringLiteral("Volume: 65%"));
        click("segment_15");
        shoot("lullaby_sheet" + suffix);
        click("soundPlay");
        QTRY_VERIFY(!item("soundPlay"));
        QCOMPARE(_viewer->appState().monitorSettings().selectedLullabyId(), QStringLiteral("moon"));

        // White noise: no drop-down; Stop closes it.
        activate("whiteNoise");
        QTRY_VERIFY(item("soundStop"));
        QVERIFY(!item("lullabyChoice"));
        shoot("white_noise_sheet" + suffix);
        click("soundStop");
        QTRY_VERIFY(!item("soundStop"));

        // Play video outside selfie mode: the dialog, once.
        _state->_handleStatus(Json::parse(R"({"type":"status","selfieMode":false})"));
        activate("playVideo");
        QTRY_VERIFY(item("selfieSwitch"));
        shoot("selfie_dialog" + suffix);
        click("selfieCancel");
        QTRY_VERIFY(!item("selfieSwitch"));

        // In selfie mode with a video playing: the sheet with Stop; an unusable link gives the snack bar.
        _state->_handleStatus(Json::parse(R"({"type":"status","selfieMode":true,"activeYoutubeVideoId":"dQw4w9WgXcQ",
            "cameras":[{"deviceId":"rear","label":"Back camera","details":"1280x720"},
            {"deviceId":"front","label":"Front camera","selfie":true,"current":true}]})"));
        _viewer->appState().saveMonitorSettings(_viewer->appState().monitorSettings().copyWith(
            { .youtubeVideoHistory = QStringList { "https://www.youtube.com/watch?v=dQw4w9WgXcQ" } }));
        activate("playVideo");
        QTRY_VERIFY(item("videoPlay"));
        QVERIFY(item("stopVideo"));
        QVERIFY(item("previousVideo0"));
        click("videoLink");
        for (const Qt::Key key : { Qt::Key_A, Qt::Key_B, Qt::Key_C })
            QTest::keyClick(_window, key);
        shoot("video_sheet" + suffix);
        click("videoPlay");
        QTRY_VERIFY(!item("videoPlay"));
        QTRY_COMPARE(item("snackBar") ? item("snackBar")->property("message").toString() : QString(),
            english("invalidYoutubeUrl"));

        // The camera picker: both cameras, the current one checked; a row closes it.
        activate("switchCamera");
        QTRY_VERIFY(item("cameraRow1"));
        QVERIFY(item("cameraRow0"));
        QVERIFY(!visibleItem(item("cameraRow0"), QLatin1String("currentCheck")));
        QVERIFY(visibleItem(item("cameraRow1"), QLatin1String("currentCheck")));
        shoot("camera_picker" + suffix);
        click("cameraRow0");
        QTRY_VERIFY(!item("cameraRow0"));
    }

    // The camera's list comes (or changes) while the lullaby sheet is open: the lullaby the drop-down shows is the
    // one Play sends and saves.
    void lullabyShownIsTheOneSentWhenTheListChangesWhileOpen()
    {
        TestCarrier carrier;
        QVERIFY(openScreen(QSize(420, 800), { .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl() }));
        _state->handleFirstFrame();
        QTRY_VERIFY(carrier.types().contains("register"));
        const auto shown = [this] { return item("lullabyChoice")->property("displayText").toString(); };
        const auto playAndReadSent = [&] { return playLullaby(carrier); };

        // Opened before the camera listed any: the default; then the list arrives without a choice.
        activate("lullaby");
        QTRY_VERIFY(item("soundPlay"));
        QCOMPARE(shown(), english("lullaby"));
        _state->_handleStatus(Json::parse(
            R"({"type":"status","lullabies":[{"id":"twinkle","name":"Twinkle Twinkle Little Star"},{"id":"rain","name":"Rain"}]})"));
        QTRY_COMPARE(shown(), QStringLiteral("Twinkle Twinkle Little Star"));
        QCOMPARE(playAndReadSent(), QStringLiteral("lullaby:twinkle"));
        QCOMPARE(_viewer->appState().monitorSettings().selectedLullabyId(), QStringLiteral("twinkle"));

        // A lullaby chosen in the sheet stays while the list still holds it, and the camera's own choice changes.
        activate("lullaby");
        QTRY_VERIFY(item("soundPlay"));
        click("lullabyChoice");
        QTRY_VERIFY(item("lullabyItem1"));
        click("lullabyItem1");
        QTRY_COMPARE(shown(), QStringLiteral("Rain"));
        _state->_handleStatus(Json::parse(R"({"type":"status","lullabies":[{"id":"moon","name":"Moon"},)"
                                          R"({"id":"rain","name":"Rain"}],"selectedLullabyId":"moon"})"));
        QCOMPARE(shown(), QStringLiteral("Rain"));
        QCOMPARE(playAndReadSent(), QStringLiteral("lullaby:rain"));
        QCOMPARE(_viewer->appState().monitorSettings().selectedLullabyId(), QStringLiteral("rain"));

        // The list drops the lullaby shown: the sheet shows the camera's choice, and that is what is sent.
        activate("lullaby");
        QTRY_VERIFY(item("soundPlay"));
        _state->_handleStatus(Json::parse(R"({"type":"status","lullabies":[{"id":"hush","name":"Hush"},)"
                                          R"({"id":"moon","name":"Moon"}],"selectedLullabyId":"moon"})"));
        QTRY_COMPARE(shown(), QStringLiteral("Moon"));
        QCOMPARE(playAndReadSent(), QStringLiteral("lullaby:moon"));
        QCOMPARE(_viewer->appState().monitorSettings().selectedLullabyId(), QStringLiteral("moon"));
    }

private:
    /// Play in the open lullaby sheet: the lullaby command it sent.
    QString playLullaby(const TestCarrier &carrier)
    {
        const size_t before = lullabyCommands(carrier).size();
        click("soundPlay");
        if (!QTest::qWaitFor(
                [&] { return !item("soundPlay") && lullabyCommands(carrier).size() > before; }, kTestWaitBackstopMs))
            return QStringLiteral("(nothing sent)");
        return lullabyCommands(carrier).back();
    }
    static std::vector<QString> lullabyCommands(const TestCarrier &carrier)
    {
        std::vector<QString> found;
        for (const Json &frame : carrier.frames) {
            const QString command = QString::fromStdString(frame.value("command", std::string()));
            if (frame.value("type", "") == "monitor-command" && command.startsWith(QLatin1String("lullaby:")))
                found.push_back(command);
        }
        return found;
    }
    static QString screenshotDir()
    {
        return testScreenshotDir();
    }
    struct Carrier
    {
        QString serverWs;
        QString serverHttp;
    };
    /// The screen of a camera on `carrier` (by default a closed port: nothing answers).
    bool openScreen(QSize size, const Carrier &carrier = {})
    {
        const bool closed = carrier.serverWs.isEmpty();
        const StreamHistoryItem camera = _viewer->save({ .name = "Nursery", .streamId = "stream-1", .code = "123456",
            .serverWs = closed ? QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()) : carrier.serverWs,
            .serverHttp = carrier.serverHttp, .connectionMethod = closed ? "cloud" : "local" });
        _state = _viewer->open(camera, QSizeF(size));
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
        _state->setAlertSound([] {});
        _state->initState();
        QObject *made = component.createWithInitialProperties({ { "screenState", QVariant::fromValue(_state.get()) },
            { "width", size.width() }, { "height", size.height() } });
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        _root.reset(made);
        _window = qobject_cast<QQuickWindow *>(made);
        return _window && QTest::qWaitForWindowExposed(_window);
    }
    /// What the control's button does when tapped.
    void activate(const char *control)
    {
        QMetaObject::invokeMethod(_state.get(), "activateControl", Q_ARG(QString, QString::fromLatin1(control)));
    }
    QQuickItem *item(const char *name) const { return visibleItem(_window->contentItem(), QLatin1String(name)); }
    void click(const char *name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        click(target);
    }
    void click(QQuickItem *target, std::optional<QPointF> at = std::nullopt)
    {
        QVERIFY(target);
        const QPointF local = at.value_or(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, target->mapToScene(local).toPoint());
    }
    void shoot(const QString &name)
    {
        // Popups animate in; let them settle before the picture is taken.
        QTest::qWait(400);
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    std::unique_ptr<ViewerInstallation> _viewer;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<ViewerScreenState> _state;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::unique_ptr<QObject> _root;
    QQuickWindow *_window = nullptr;
};

QTEST_MAIN(TestViewerCameraSheetViews)
#include "tst_viewer_camera_sheet_views.moc"
