// The viewer screen's stream settings sheet and activity sheet on a real X display (xvfb), opened from the app bar
// and the controls sheet and driven by clicks. Screenshots go to <build>/screenshots/viewer for a person to look at.
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "features/startup/app_shell.h"
#include "support/window_frames.h"
#include "support/test_paths.h"
#include "viewer_test_fixture.h"

// Runs the viewer screen against a loopback HTTP server that answers every request with one fixed
// log, so no camera or cloud is needed. Each test first calls showScreen, which fills the shared
// members: server, saved camera, app shell, screen state, QML engine and window. The test then
// finds items by object name among the visible ones, clicks their centres, and checks both the QML
// properties and the screen state behind them. After each test cleanup takes the members down
// again, users before what they use. The plugin import links in the QML module that the window's
// source text in showScreen asks for.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// The camera's log as its server answers it, newest first.
Json sampleLog()
{
    const QString now = Timestamp::now().toIsoString();
    // Three days back (259,200,000 ms), so the last two entries fall on another date than the
    // first four.
    const QString earlier = Timestamp::now().addMilliseconds(-3LL * 24 * 3600 * 1000).toIsoString();
    const auto event = [](int id, const char *type, const QString &at, Json data) {
        return Json { { "id", id }, { "streamId", "stream-1" }, { "type", type }, { "data", std::move(data) },
            { "createdAt", toStdString(at) } };
    };
    // The place in this array is the row number on screen: id 6 becomes activityRow0 and id 5
    // activityRow1, so reordering the entries breaks the row checks in activitySheet.
    return Json { { "ok", true },
        { "events",
            Json::array({ event(6, "monitor_command", now, Json { { "command", "white_noise" }, { "viewerClientId", "x" } }),
                event(5, "motion_detected", now, Json { { "score", 0.62 }, { "threshold", 0.45 } }),
                event(4, "sound_detected", now, Json { { "soundLevel", 0.734 } }),
                event(3, "two_way_talk_started", now, Json { { "viewerDeviceName", "Kitchen tablet" } }),
                event(2, "viewer_joined", earlier, Json { { "deviceName", "Kitchen tablet" }, { "viewers", 2 } }),
                event(1, "battery_low", earlier, Json { { "score", 0.15 }, { "threshold", 0.2 } }) }) } };
}

} // namespace

class TestViewerSettingsViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded, so
        // it is set here, ahead of the first showScreen.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QDir().mkpath(screenshotDir());
    }
    // Qt Test calls this after every test and every data row, so both window sizes get a fresh
    // screen. The order matters: the window holds a pointer to the screen state, so it goes first,
    // and the state is disposed while the shell, installation and server still exist. The global
    // shell pointer is cleared before the shell it points to is deleted.
    void cleanup()
    {
        _root.reset();
        _engine.reset();
        // The state is null when showScreen gave up before opening it, for example because the
        // server did not start.
        if (_state)
            _state->dispose();
        _state.reset();
        AppShell::setInstance(nullptr);
        _shell.reset();
        _viewer.reset();
        _server.reset();
    }

    void settingsSheet_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("420x800") << QSize(420, 800);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void settingsSheet()
    {
        QFETCH(QSize, size);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        QVERIFY(showScreen(size));
        // The relay is closed, so the camera's status is handed in directly. Its viewer count and
        // battery level feed the pill, and the zoom of 3.0 is there to be seen falling back to 1.0
        // after Apply.
        _state->_handleStatus(Json { { "type", "status" }, { "viewers", 2 }, { "batteryPercent", 80 },
            { "streamVideoSettings", StreamVideoSettings().copyWith({ .cameraZoom = 3.0 }).toJson() } });

        click("streamSettingsAction");
        QObject *sheet = _root->findChild<QObject *>("settingsSheet");
        QVERIFY(sheet);
        // Position 1.0 means fully open; a click sent while the sheet still slides could miss its
        // target.
        QTRY_COMPARE(sheet->property("position").toReal(), 1.0);
        // The sheet takes 88% of the window height: both sizes are 800 high, so 704 is expected in
        // both.
        QCOMPARE(qRound(sheet->property("height").toReal()), qRound(size.height() * 0.88));
        QVERIFY(visible("page_display"));
        shoot("viewer_settings_display" + suffix);

        // A display switch acts on the pill at once.
        QCOMPARE(pillLines(), 4);
        // The name "switch" is looked up inside its own row, because other rows have a child of
        // the same name.
        click(visible("showBattery")->findChild<QQuickItem *>("switch"));
        QTRY_VERIFY(!_state->options.showBattery);
        QTRY_COMPARE(pillLines(), 3);

        click("tab_orientation");
        QTRY_VERIFY(visible("page_orientation"));
        // Segment 1 stands for one quarter turn, which is why rotationQuarterTurns is expected to
        // be 1 after Apply.
        click("segment_1");
        QTRY_VERIFY(visible("segment_1")->property("checked").toBool());
        QCOMPARE(visible("segment_1")->property("text").toString(), QStringLiteral("90°"));
        shoot("viewer_settings_orientation" + suffix);

        click("tab_videoTuning");
        QTRY_VERIFY(visible("page_videoTuning"));
        QQuickItem *zoom = visible("cameraZoom");
        QVERIFY(zoom->findChild<QQuickItem *>("slider")->isEnabled());
        // Turning pinch zoom off disables the zoom slider at once, before Apply; the check above
        // it shows the slider was enabled until then.
        click(visible("enablePinchZoom")->findChild<QQuickItem *>("switch"));
        QTRY_VERIFY(!zoom->findChild<QQuickItem *>("slider")->isEnabled());
        shoot("viewer_settings_tuning" + suffix);

        click("tab_statistics");
        QTRY_VERIFY(visible("page_statistics"));
        // No media arrives in this test, so the rate stays at zero.
        QCOMPARE(visible("statTile0")->findChild<QQuickItem *>("statValue")->property("text").toString(),
            QStringLiteral("0 B/s"));
        shoot("viewer_settings_statistics" + suffix);

        // Apply closes the sheet and the picture turns at once; the display choice stays.
        click("applyButton");
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(_state->rotationQuarterTurns(), 1);
        // The status above gave a zoom of 3.0; applying with pinch zoom off puts it back to 1.0 in
        // the viewer's own copy, with no camera connected to confirm it.
        QCOMPARE(_state->cameraStatus().streamVideoSettings.cameraZoom(), 1.0);
        QVERIFY(!_state->options.showBattery);

        // The controls sheet's button opens it too, from the screen's values again.
        _state->activateControl(QStringLiteral("streamSettings"));
        QTRY_COMPARE(sheet->property("position").toReal(), 1.0);
        // The sheet was left on the statistics tab, so this shows that opening it again starts
        // from the display tab.
        QVERIFY(visible("page_display"));
        QVERIFY(!visible("showBattery")->findChild<QQuickItem *>("switch")->property("checked").toBool());
    }

    void activitySheet_data() { settingsSheet_data(); }
    void activitySheet()
    {
        QFETCH(QSize, size);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        QVERIFY(showScreen(size, sampleLog()));
        // The log arrives over HTTP some time after the screen starts, so wait for all six entries
        // before opening the sheet.
        QTRY_COMPARE(_state->activityEvents().size(), 6);

        click("activityLogAction");
        QObject *sheet = _root->findChild<QObject *>("activitySheet");
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->property("position").toReal(), 1.0);
        QVERIFY(!visible("noActivity"));
        QQuickItem *first = visible("activityRow0");
        QVERIFY(first);
        QCOMPARE(first->findChild<QQuickItem *>("activityTitle")->property("text").toString(), "Viewer command");
        // Only the end is compared, since the text before the separator is the time of the run.
        QVERIFY(first->findChild<QQuickItem *>("activitySubtitle")->property("text").toString().endsWith(
            " - Command: white_noise"));
        // Taking the text from the first " - " on drops the time: "HH:mm:ss - Motion: 62%" leaves
        // "Motion: 62%", made from the score 0.62. The threshold in the same entry is not shown.
        QCOMPARE(visible("activityRow1")->findChild<QQuickItem *>("activitySubtitle")->property("text").toString()
                     .section(" - ", 1),
            QStringLiteral("Motion: 62%"));
        shoot("viewer_activity" + suffix);
    }

    void emptyActivitySheet()
    {
        QVERIFY(showScreen(QSize(420, 800), Json { { "ok", true }, { "events", Json::array() } }));
        // The event list is empty both before and after the answer, so the server's request count
        // is used to see that the screen has contacted it.
        QTRY_VERIFY(_server->requests().size() >= 1);
        click("activityLogAction");
        QObject *sheet = _root->findChild<QObject *>("activitySheet");
        QTRY_COMPARE(sheet->property("position").toReal(), 1.0);
        QCOMPARE(visible("noActivity")->property("text").toString(), english("noActivityYet"));
        QVERIFY(!visible("activityRow0"));
        shoot("viewer_activity_empty_420x800");
    }

    /// Entries of odd fields among good ones: each is shown as far as it reads, and the good ones around it stay.
    void activitySheetWithMalformedEntries()
    {
        const QString now = Timestamp::now().toIsoString();
        // A single arg call fills every %1, so the three dated entries carry exactly the time that
        // the expected clock text is worked out from.
        const Json log = Json::parse(QStringLiteral(R"({"ok":true,"events":[
            {"type":"monitor_command","data":{"command":"night_light"},"createdAt":"%1"},
            {"type":"sound_detected","data":"loud","createdAt":"%1"},
            {"type":{"odd":true},"data":{"note":"kept"}},
            {"type":"viewer_left","createdAt":"yesterday"},
            {"type":7,"createdAt":1700000000000},
            {"type":"motion_detected","data":{"motionScore":0.5},"createdAt":"%1"}]})")
                                         .arg(now)
                                         .toStdString());
        QVERIFY(showScreen(QSize(420, 800), log));
        QTRY_COMPARE_WITH_TIMEOUT(_state->activityEvents().size(), 6, kUiWaitMs);
        click("activityLogAction");
        QObject *sheet = _root->findChild<QObject *>("activitySheet");
        QTRY_COMPARE(sheet->property("position").toReal(), 1.0);
        QVERIFY(!visible("noActivity"));
        const auto row = [this](int index, const char *part) {
            QQuickItem *item = visible(qPrintable(QStringLiteral("activityRow%1").arg(index)));
            return item ? item->findChild<QQuickItem *>(part)->property("text").toString() : QStringLiteral("<none>");
        };
        // The expected time comes from the string the server sends, turned into local time, so the
        // test does not depend on the machine's time zone.
        const QString clock = Timestamp::parse(now)->toLocal().toDateTime().toString(QStringLiteral("HH:mm:ss"));
        QCOMPARE(row(0, "activitySubtitle"), clock + " - Command: night_light");
        QCOMPARE(row(1, "activityTitle"), "Sound detected");
        QCOMPARE(row(1, "activitySubtitle"), clock); // data that is no map has no details
        QCOMPARE(row(2, "activityTitle"), "Event"); // a type that is no text reads as none
        QCOMPARE(row(2, "activitySubtitle"), "note: kept"); // and no time: no time text, never "now"
        QCOMPARE(row(3, "activitySubtitle"), "yesterday"); // a time that does not read is shown as it came
        // A number is read as text, unlike the object in row 2, which falls back to "Event".
        QCOMPARE(row(4, "activityTitle"), "7");
        // A createdAt that is a number gives no time text, and this entry has no data either, so
        // nothing is left to show.
        QCOMPARE(row(4, "activitySubtitle"), "");
        // The score is also read from "motionScore", not just from "score" as in sampleLog: 0.5
        // becomes 50%.
        QCOMPARE(row(5, "activitySubtitle"), clock + " - Motion: 50%");
        shoot("viewer_activity_malformed_420x800");
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    /// The viewer screen of a cloud camera whose relay does not answer; its server answers the log with `log`.
    bool showScreen(QSize size, const Json &log = Json { { "ok", true }, { "events", Json::array() } })
    {
        _server = std::make_unique<LoopbackHttpServer>();
        // The log is captured by value because the handler goes on answering after this call and
        // its reference argument are gone.
        _server->setHandler([log](const QHttpServerRequest &) {
            return QHttpServerResponse("application/json", dumpJson(log).toUtf8());
        });
        if (!_server->start())
            return false;
        _viewer = std::make_unique<ViewerInstallation>();
        // The language is fixed to en-US because the tests compare English texts such as "Viewer
        // command".
        _shell = std::make_unique<AppShell>(_viewer->appState(), QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(_shell.get());
        _state = _viewer->open(_viewer->save({ .name = "Nursery", .streamId = "stream-1", .code = "123456",
            .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()),
            .serverHttp = _server->httpUrl().toString(), .connectionMethod = "cloud" }));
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
        // Initial properties are set before creation completes, so the bindings to screenState do
        // not first run with a null state and the window starts at the size under test.
        QObject *made = component.createWithInitialProperties({ { "screenState", QVariant::fromValue(_state.get()) },
            { "width", size.width() }, { "height", size.height() } });
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        // _root owns the window and _window merely borrows it; the cast gives null, and so a
        // failed start, if the root is no window.
        _root.reset(made);
        _window = qobject_cast<QQuickWindow *>(made);
        // Clicks and screenshots need a window that is really on the display.
        return _window && QTest::qWaitForWindowExposed(_window);
    }

    // The visible item of that name anywhere in the window, popups included; null when none is visible.
    QQuickItem *visible(const char *name) const
    {
        // Searches depth first and returns the first match. An item that is not visible ends its
        // branch, since its children cannot be visible either. It is a std::function because the
        // lambda calls itself.
        std::function<QQuickItem *(QQuickItem *)> walk = [&](QQuickItem *item) -> QQuickItem * {
            if (!item->isVisible())
                return nullptr;
            if (item->objectName() == QLatin1String(name))
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = walk(child))
                    return found;
            }
            return nullptr;
        };
        // Called through QQuickWindow, contentItem is the root of the whole scene, which also
        // holds the overlay that popups are placed in; the application window's own content item
        // would leave them out.
        return walk(_window->contentItem());
    }
    int pillLines() const { return _state->statusPillLines().size(); }

    void click(QQuickItem *target)
    {
        QVERIFY(target);
        // The centre is mapped to scene coordinates, which are the window coordinates that
        // mouseClick expects.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }
    void click(const char *name)
    {
        QQuickItem *target = visible(name);
        QVERIFY2(target, name);
        click(target);
    }
    void shoot(const QString &name)
    {
        // Sheets animate in; let them settle before the picture is taken.
        QTest::qWait(400);
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    // Members are destroyed from last to first, so this order of declaration gives the same
    // teardown order as cleanup; keep the two in step.
    std::unique_ptr<LoopbackHttpServer> _server;
    std::unique_ptr<ViewerInstallation> _viewer;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<ViewerScreenState> _state;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::unique_ptr<QObject> _root;
    QQuickWindow *_window = nullptr;
};

QTEST_MAIN(TestViewerSettingsViews)
#include "tst_viewer_settings_views.moc"
