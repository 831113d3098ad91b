// The home hub in the whole root view on a real X display (xvfb): the window and body rules, the tabs and the add
// button, the drawer, the saved cameras with their selection and delete, and the start button's road to the camera
// station on the test source. Screenshots go to <build>/screenshots/home for a person to look at.
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "features/streaming/camera_test_fixture.h"
#include "home_view_fixture.h"
#include "support/sample_nursery_picture.h"
#include "support/test_paths.h"

// The QML modules are static plugins that no C++ symbol here refers to, so these imports make the
// linker keep them and register their types before the root view is loaded.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

namespace {

// The hub's app bar and tab bar around the body.
constexpr int kBarsHeight = 64 + 72;

// Blocks the caller but keeps the event loop running through the spy's wait, so a server in this
// same thread can still answer. A timeout gives a null value and an unreadable body a discarded
// one; neither is an object, so the caller can simply ask again.
Json healthOf(quint16 port, const QString &code)
{
    // Declared before the reply so that it is destroyed after it. The manager is the reply's
    // parent and would otherwise delete it first, leaving the unique_ptr to delete it a second
    // time.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
        QUrl(QStringLiteral("http://127.0.0.1:%1/api/health?code=%2").arg(port).arg(code)))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The spy sees only signals emitted after it was made, so a reply that has already finished
    // must skip the wait or it would run to the timeout.
    if (!reply->isFinished() && !finished.wait(kTestWaitBackstopMs))
        return {};
    // The last argument turns exceptions off: text that is not JSON comes back as a discarded
    // value instead of ending the test.
    return Json::parse(reply->readAll().toStdString(), nullptr, false);
}

/// Whether the drawer was still shown each time the navigation's depth changed.
class DrawerAtPush : public QObject
{
    Q_OBJECT
public:
    // The drawer is only borrowed and must outlive this object.
    explicit DrawerAtPush(QObject *drawer) : _drawer(drawer) {}
    QList<bool> shown;
public Q_SLOTS:
    // A real slot, because the navigation is known here only as a QObject and its depthChanged
    // signal has to be connected by name.
    void record() { shown << _drawer->property("visible").toBool(); }
private:
    QObject *_drawer;
};

} // namespace

// Every test shares one fixture. Each seeds what it needs, calls start() itself and then works the
// running window by object names. QTRY checks wait for animations and layout, while plain checks
// state what must already hold at that moment.
class TestHomeScreenView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so no row inherits the cameras, children
    // or preferences of the one before it.
    void init()
    {
        _app.reset();
        _app.prefs().setBool(QStringLiteral("onboardingSeen"), true);
        // The first-run coach and the review prompt would cover the hub these tests drive.
        _app.prefs().setInt(QStringLiteral("homeCoachVersionSeen"), 2);
        _app.prefs().setBool(QStringLiteral("reviewPromptShown"), true);
    }
    // Qt Test calls this after a failed check as well, so the app of a failed test does not run on
    // into the next one.
    void cleanup() { _app.stop(); }

    // The rows sit in pairs on both sides of a limit: a shorter window side under 260 gives the
    // watch page, a body wider than 820 goes side by side, and a body lower than 460 is compact.
    // The bars take 136 off the window height, so 260x400 leaves a body of 264, which is compact.
    void windowAndBodyRules_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("watch");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("shorter side 259, high") << 259 << 400 << true << false << false;
        QTest::newRow("shorter side 260, high") << 260 << 400 << false << true << false;
        QTest::newRow("shorter side 259, wide") << 400 << 259 << true << false << false;
        QTest::newRow("shorter side 260, wide") << 400 << 260 << false << true << false;
        QTest::newRow("body 820 wide") << 820 << 800 << false << false << false;
        QTest::newRow("body 821 wide") << 821 << 800 << false << false << true;
        // The window is 459 + 136 = 595 high here, which leaves the body one pixel short of the
        // roomy layout; the next row gives it that pixel.
        QTest::newRow("body 459 high") << 420 << 459 + kBarsHeight << false << true << false;
        QTest::newRow("body 460 high") << 420 << 460 + kBarsHeight << false << false << false;
    }
    void windowAndBodyRules()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, watch);
        QFETCH(bool, compact);
        QFETCH(bool, sideBySide);
        _app.start();
        _app.resize(width, height);
        QTRY_COMPARE(_app.item("watchWaitingPage")->isVisible(), watch);
        QCOMPARE(_app.item("homeHub")->isVisible(), !watch);
        // The hub is hidden on the watch page, so these rows end here and the body rules below are
        // not checked for them.
        if (watch) {
            QVERIFY(!_app.item("drawerButton")->isVisible() && !_app.item("homeTabBar")->isVisible());
            // Only the 259x400 row takes the picture; the 400x259 row would otherwise overwrite it
            // under a name with the wrong size.
            if (width == 259)
                _app.shoot(QStringLiteral("watch-page-259x400"));
            return;
        }
        QQuickItem *body = _app.item("homeBody");
        // Waits for the resize to reach the body, so that the plain comparisons after it read the
        // new layout.
        QTRY_COMPARE(body->width(), qreal(width));
        QCOMPARE(body->height(), qreal(height - kBarsHeight));
        QCOMPARE(body->property("compact").toBool(), compact);
        QCOMPARE(body->property("sideBySide").toBool(), sideBySide);
        QCOMPARE(_app.item("startTagline")->isVisible(), !compact);
        QCOMPARE(_app.item("featureTourButton")->isVisible(), !compact);
        QCOMPARE(_app.item("homeDivider")->isVisible(), sideBySide);
        // Side by side the panel has a fixed width of 380; stacked, it fills the window.
        QTRY_COMPARE(_app.item("startPanel")->width(), sideBySide ? 380.0 : qreal(width));
    }

    void aTapOnTheWatchPageLooksForAHandedOverCamera()
    {
        _app.start();
        _app.resize(259, 400);
        QTRY_VERIFY(_app.item("watchWaitingPage")->isVisible());
        // No camera was handed over: nothing happens, however often.
        _app.click("watchWaitingTap");
        _app.click("watchWaitingTap");
        QCOMPARE(_app.navigation()->property("depth").toInt(), 1);
        // One pixel more on the shorter side crosses the limit, and the hub returns without a
        // restart.
        _app.resize(260, 400);
        QTRY_VERIFY(_app.item("homeHub")->isVisible());
    }

    void theAddButtonFloatsOnlyOnHomeWithACamera()
    {
        _app.start();
        QVERIFY(!_app.item("addCameraFab")->isVisible());
        QVERIFY(_app.item("emptyAddCameraButton")->isVisible());
        _app.shoot(QStringLiteral("home-empty-420x760"));
        _app.resize(1280, 800);
        QTRY_VERIFY(_app.item("homeBody")->property("sideBySide").toBool());
        _app.shoot(QStringLiteral("home-empty-1280x800"));

        // Saved into the state of the running app, so the button has to appear through a change
        // notification, not through a reload.
        _app.state().saveHistory(camera(0, "cloud"));
        QTRY_VERIFY(_app.item("addCameraFab")->isVisible());
        for (int tab : { 1, 2, 3 }) {
            _app.click(qPrintable(QStringLiteral("homeTab%1").arg(tab)));
            QTRY_VERIFY(!_app.item("addCameraFab")->isVisible());
        }
        // The loop ended on tab 3, so this is that tab's title.
        QCOMPARE(_app.item("homeTitle")->property("text").toString(), QStringLiteral("Works with"));
        _app.click("homeTab0");
        QTRY_VERIFY(_app.item("addCameraFab")->isVisible());
        QCOMPARE(_app.item("homeTitle")->property("text").toString(), QStringLiteral("Velmora"));
    }

    void theDrawerSwitchesTabsAtOnceAndOpensPagesOnceClosed()
    {
        _app.start();
        // The drawer is reached through the hub's property and handled as a plain QObject, with
        // its state read by property name.
        QObject *drawer = _app.item("homeHub")->property("drawer").value<QObject *>();
        _app.click("drawerButton");
        // Position 1.0 is fully open. A click aimed while the drawer still slides could miss its
        // entry.
        QTRY_COMPARE(drawer->property("position").toReal(), 1.0);
        _app.shoot(QStringLiteral("drawer-420x760"));
        _app.clickIn(drawer, "drawerTab2");
        // The tab switches in the same step that starts closing the drawer.
        QCOMPARE(_app.homeState()->selectedTab(), int(HomeScreenState::RecordingsTab));
        QTRY_VERIFY(!drawer->property("visible").toBool());
        QVERIFY(_app.item("recordingsScreen")->isVisible());

        _app.click("drawerButton");
        QTRY_COMPARE(drawer->property("position").toReal(), 1.0);
        // Settings opens only after the drawer has gone: the drawer is no longer shown when the page is pushed.
        DrawerAtPush seen(drawer);
        QObject::connect(_app.navigation(), SIGNAL(depthChanged()), &seen, SLOT(record()));
        _app.clickIn(drawer, "drawerSettings");
        QTRY_COMPARE(_app.navigation()->property("depth").toInt(), 2);
        // Exactly one entry, and it is false: the depth changed once, with the drawer already
        // hidden. A push during the closing animation would have recorded true.
        QCOMPARE(seen.shown, QList<bool> { false });
        // The stack is busy while its page transition runs; the back button is clicked only once
        // it stands still.
        QTRY_VERIFY(!_app.navigation()->property("busy").toBool());
        _app.click("settingsBack");
        QTRY_COMPARE(_app.navigation()->property("depth").toInt(), 1);
    }

    void savedCamerasShowTheirRowsAndGoTogether()
    {
        {
            // This state works on the same stores as the app and is gone before the app starts, so
            // the cameras reach the app only through what was stored.
            AppState seed(_app.prefs(), _app.secure());
            seed.load();
            // The history's size numbers each camera before it is saved: custom becomes 0, direct
            // 1, local 2 and cloud 3. The rows list the newest first, so custom ends up as
            // savedCamera3 and direct as savedCamera2.
            for (const char *method : { "custom", "direct", "local", "cloud" })
                seed.saveHistory(camera(int(seed.history().size()), method));
        }
        _app.start();
        QTRY_VERIFY(_app.item("savedCamera3"));
        QCOMPARE(rowTexts(), (QStringList { "Nursery 3 | Cloud", "Nursery 2 | Local network", "Nursery 1 | Direct hotspot",
                                 "Nursery 0 | Custom streaming server" }));
        // The custom camera's picture; the broken Base64 of the direct one shows the fallback icon.
        QTRY_COMPARE(_app.findIn(_app.item("savedCamera3"), "savedCameraThumbnail")->property("status").toInt(), 1);
        QVERIFY(!_app.findIn(_app.item("savedCamera3"), "savedCameraFallbackIcon")->isVisible());
        QVERIFY(_app.findIn(_app.item("savedCamera2"), "savedCameraFallbackIcon")->isVisible());
        _app.shoot(QStringLiteral("home-cameras-420x760"));
        _app.resize(1280, 800);
        QTRY_VERIFY(_app.item("homeBody")->property("sideBySide").toBool());
        _app.shoot(QStringLiteral("home-cameras-1280x800"));
        _app.resize(420, 760);
        // The long press below aims at a row's centre, so the narrow layout must be back before
        // that position is read.
        QTRY_COMPARE(_app.item("homeBody")->width(), 420.0);

        // A long press starts picking; a tap then toggles instead of opening the viewer.
        longPress("savedCamera1");
        QTRY_VERIFY(_app.item("selectionBar")->isVisible());
        _app.click("savedCamera2");
        QCOMPARE(_app.item("selectionCount")->property("text").toString(), QStringLiteral("2 selected"));
        // Depth 1 shows that the tap selected the row and pushed no viewer.
        QCOMPARE(_app.navigation()->property("depth").toInt(), 1);
        _app.click("selectAllButton");
        QCOMPARE(_app.item("selectionCount")->property("text").toString(), QStringLiteral("4 selected"));
        // Waits for the bar to fade in fully, so the screenshot does not catch it half
        // transparent.
        QTRY_COMPARE(_app.item("selectionBar")->opacity(), 1.0);
        _app.shoot(QStringLiteral("home-selection-420x760"));

        _app.click("deleteSelectedButton");
        QTRY_VERIFY(_app.shownPopup("deleteCamerasDialog"));
        _app.shoot(QStringLiteral("home-delete-confirmation"));
        _app.click("deleteCamerasConfirm");
        QTRY_VERIFY(_app.item("emptySavedCameras")->isVisible());
        QTRY_VERIFY(!_app.item("selectionBar")->isVisible());
        QVERIFY(_app.state().history().isEmpty());
        for (const QString &key : _app.memorySecure().values().keys())
            QVERIFY2(!key.startsWith(QLatin1String("historyCode:")), qPrintable(key)); // the codes went too
        // As the next run reads the file.
        QCOMPARE(_app.storedFile().getStringList(QStringLiteral("history")), std::optional(QStringList()));
    }

    void theStartButtonAsksForTheChildThenOpensTheStation()
    {
        // The station will listen on this port, so it is chosen once for both the seeded settings
        // and the health request.
        const quint16 port = closedPort();
        {
            AppState seed(_app.prefs(), _app.secure());
            seed.load();
            // Both children's settings: the LAN route alone, no approval.
            seed.saveMonitorSettings(seed.monitorSettings().copyWith({ .requireViewerApproval = false,
                .cloudStreaming = false, .localNetworkStreaming = true, .localNetworkPort = port }));
            seed.addChild(QStringLiteral("Second"));
            // Makes the first child current, so that choosing the second one later is a real
            // change.
            seed.selectChild(seed.children().first().id());
        }
        _app.start();
        const QString second = _app.state().children()[1].id();

        // Cancel ends the road: nothing changes, nothing opens.
        _app.click("startCameraButton");
        QTRY_VERIFY(_app.shownPopup("childChoiceDialog"));
        _app.shoot(QStringLiteral("child-dialog-420x760"));
        _app.click("childChoiceCancel");
        QTRY_VERIFY(!_app.popup("childChoiceDialog"));
        QCOMPARE(_app.navigation()->property("depth").toInt(), 1);
        // Cancelling must leave the first child current.
        QVERIFY(_app.state().currentChildId() != second);

        _app.click("startCameraButton");
        QTRY_VERIFY(_app.item("childChoice1"));
        _app.click("childChoice1");
        QCOMPARE(_app.state().currentChildId(), second);
        QTRY_COMPARE(_app.navigation()->property("depth").toInt(), 2);
        QVERIFY(_app.item("CameraStationScreen"));
        Json health;
        // Each retry sends a new request until the station answers. is_object() has to come first,
        // because value() throws on anything else. The stream id must match the current child's,
        // which shows that the station runs for the chosen one.
        QTRY_VERIFY((health = healthOf(port, _app.state().sourcePairingCode())).is_object()
            && health.value("streamId", std::string()) == _app.state().sourceStreamId().toStdString());
        // Stored as current for the next run too.
        AppState restarted(_app.prefs(), _app.secure());
        restarted.load();
        QCOMPARE(restarted.currentChildId(), second);
    }

    void theFeatureTourListsSixEntries()
    {
        _app.start();
        _app.click("featureTourButton");
        QTRY_VERIFY(_app.shownPopup("featureTourDialog"));
        // Entries count from 0, so this is the sixth.
        QTRY_VERIFY(_app.item("featureTourEntry5"));
        QTRY_COMPARE(_app.popup("featureTourDialog")->property("opacity").toReal(), 1.0);
        _app.shoot(QStringLiteral("feature-tour-420x760"));
        _app.click("featureTourOk");
        QTRY_VERIFY(!_app.popup("featureTourDialog"));
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    // The number varies the name, id, code and minute, while the method decides the address and
    // picture. Number 1 gives "Nursery 1", 09:06 and the child Mia; even numbers have no child
    // name. It must stay a single digit to keep the stream id's length.
    static StreamHistoryItem camera(int n, const char *method)
    {
        const QString kind = QString::fromLatin1(method);
        const bool local = kind == QLatin1String("local");
        return StreamHistoryItem({ .name = QStringLiteral("Nursery %1").arg(n),
            .streamId = QStringLiteral("5b0c3c9%1-1f2a-4c3d-9e8f-0a1b2c3d4e5f").arg(n),
            .code = QStringLiteral("code-%1").arg(n),
            .serverHttp = local ? QStringLiteral("http://192.168.1.20:8787") : QStringLiteral("https://api.test"),
            .lastConnected = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 7), QTime(9, 5 + n))),
            .connectionMethod = kind,
            .childName = n % 2 ? std::optional<QString>(QStringLiteral("Mia")) : std::nullopt,
            .thumbnailBase64 = kind == QLatin1String("custom")
                ? std::optional<QString>(QString::fromLatin1(sampleNurseryPicture().toBase64()))
                : (kind == QLatin1String("direct") ? std::optional<QString>(QStringLiteral("not base64!")) : std::nullopt) });
    }

    // Collects rows from 0 upwards and stops at the first number that has no item, so the list's
    // length is also the number of rows shown.
    QStringList rowTexts() const
    {
        QStringList rows;
        for (int n = 0; QQuickItem *row = _app.item(qPrintable(QStringLiteral("savedCamera%1").arg(n))); ++n)
            rows << row->property("title").toString() + QStringLiteral(" | ") + row->property("methodLabel").toString();
        return rows;
    }

    // Holds the button until the selection bar begins to show instead of for a fixed time, so it
    // follows whatever hold time the app uses. Releasing earlier would count as an ordinary tap.
    void longPress(const char *name)
    {
        QQuickItem *target = _app.item(name);
        QVERIFY2(target, name);
        const QPoint centre = AppWindowHarness::centreOf(target);
        QTest::mousePress(_app.window(), Qt::LeftButton, {}, centre);
        QTRY_VERIFY(_app.item("selectionBar")->property("opacity").toReal() > 0);
        QTest::mouseRelease(_app.window(), Qt::LeftButton, {}, centre);
    }

    // Built once for the whole class, which is why init() resets it. The directory helper is
    // static, so it can be called while the object is still being constructed.
    HomeViewFixture _app { screenshotDir() };
};

QTEST_MAIN(TestHomeScreenView)
#include "tst_home_screen_view.moc"
