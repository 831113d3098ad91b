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

#include "core/app_state.h"
#include "features/home/home_screen_state.h"
#include "features/startup/app_bootstrap.h"
#include "features/startup/app_shell.h"
#include "features/streaming/camera_test_fixture.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/sample_nursery_picture.h"
#include "support/temp_app_folders.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

namespace {

// The hub's app bar and tab bar around the body.
constexpr int kBarsHeight = 64 + 72;

QQuickItem *find(QQuickItem *from, QLatin1String name)
{
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return nullptr;
}

Json healthOf(quint16 port, const QString &code)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
        QUrl(QStringLiteral("http://127.0.0.1:%1/api/health?code=%2").arg(port).arg(code)))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(2000))
        return {};
    return Json::parse(reply->readAll().toStdString(), nullptr, false);
}

/// Whether the drawer was still shown each time the navigation's depth changed.
class DrawerAtPush : public QObject
{
    Q_OBJECT
public:
    explicit DrawerAtPush(QObject *drawer) : _drawer(drawer) {}
    QList<bool> shown;
public Q_SLOTS:
    void record() { shown << _drawer->property("visible").toBool(); }
private:
    QObject *_drawer;
};

} // namespace

class TestHomeScreenView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QDir().mkpath(screenshotDir()); }
    void init()
    {
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(preferencesPath()));
        _secure = MemorySecureStore();
        _prefs->setBool(QStringLiteral("onboardingSeen"), true);
        // The first-run coach and the review prompt would cover the hub these tests drive.
        _prefs->setInt(QStringLiteral("homeCoachVersionSeen"), 2);
        _prefs->setBool(QStringLiteral("reviewPromptShown"), true);
    }
    void cleanup()
    {
        _engine.reset();
        _shell.reset();
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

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
        start();
        resize(width, height);
        QTRY_COMPARE(item("watchWaitingPage")->isVisible(), watch);
        QCOMPARE(item("homeHub")->isVisible(), !watch);
        if (watch) {
            QVERIFY(!item("drawerButton")->isVisible() && !item("homeTabBar")->isVisible());
            if (width == 259)
                shoot(QStringLiteral("watch-page-259x400"));
            return;
        }
        QQuickItem *body = item("homeBody");
        QTRY_COMPARE(body->width(), qreal(width));
        QCOMPARE(body->height(), qreal(height - kBarsHeight));
        QCOMPARE(body->property("compact").toBool(), compact);
        QCOMPARE(body->property("sideBySide").toBool(), sideBySide);
        QCOMPARE(item("startTagline")->isVisible(), !compact);
        QCOMPARE(item("featureTourButton")->isVisible(), !compact);
        QCOMPARE(item("homeDivider")->isVisible(), sideBySide);
        QTRY_COMPARE(item("startPanel")->width(), sideBySide ? 380.0 : qreal(width));
    }

    void aTapOnTheWatchPageLooksForAHandedOverCamera()
    {
        start();
        resize(259, 400);
        QTRY_VERIFY(item("watchWaitingPage")->isVisible());
        // No camera was handed over: nothing happens, however often.
        click("watchWaitingTap");
        click("watchWaitingTap");
        QCOMPARE(navigation()->property("depth").toInt(), 1);
        resize(260, 400);
        QTRY_VERIFY(item("homeHub")->isVisible());
    }

    void theAddButtonFloatsOnlyOnHomeWithACamera()
    {
        start();
        QVERIFY(!item("addCameraFab")->isVisible());
        QVERIFY(item("emptyAddCameraButton")->isVisible());
        shoot(QStringLiteral("home-empty-420x760"));
        resize(1280, 800);
        QTRY_VERIFY(item("homeBody")->property("sideBySide").toBool());
        shoot(QStringLiteral("home-empty-1280x800"));

        _state->saveHistory(camera(0, "cloud"));
        QTRY_VERIFY(item("addCameraFab")->isVisible());
        for (int tab : { 1, 2, 3 }) {
            click(qPrintable(QStringLiteral("homeTab%1").arg(tab)));
            QTRY_VERIFY(!item("addCameraFab")->isVisible());
        }
        QCOMPARE(item("homeTitle")->property("text").toString(), QStringLiteral("Works with"));
        click("homeTab0");
        QTRY_VERIFY(item("addCameraFab")->isVisible());
        QCOMPARE(item("homeTitle")->property("text").toString(), QStringLiteral("Velmora"));
    }

    void theDrawerSwitchesTabsAtOnceAndOpensPagesOnceClosed()
    {
        start();
        QObject *drawer = item("homeHub")->property("drawer").value<QObject *>();
        click("drawerButton");
        QTRY_COMPARE(drawer->property("position").toReal(), 1.0);
        shoot(QStringLiteral("drawer-420x760"));
        clickIn(drawer, "drawerTab2");
        // The tab switches in the same step that starts closing the drawer.
        QCOMPARE(homeState()->selectedTab(), int(HomeScreenState::RecordingsTab));
        QTRY_VERIFY(!drawer->property("visible").toBool());
        QVERIFY(item("recordingsScreen")->isVisible());

        click("drawerButton");
        QTRY_COMPARE(drawer->property("position").toReal(), 1.0);
        // Settings opens only after the drawer has gone: the drawer is no longer shown when the page is pushed.
        DrawerAtPush seen(drawer);
        QObject::connect(navigation(), SIGNAL(depthChanged()), &seen, SLOT(record()));
        clickIn(drawer, "drawerSettings");
        QTRY_COMPARE(navigation()->property("depth").toInt(), 2);
        QCOMPARE(seen.shown, QList<bool> { false });
        QTRY_VERIFY(!navigation()->property("busy").toBool());
        click("settingsBack");
        QTRY_COMPARE(navigation()->property("depth").toInt(), 1);
    }

    void savedCamerasShowTheirRowsAndGoTogether()
    {
        {
            AppState seed(*_prefs, _secure);
            seed.load();
            for (const char *method : { "custom", "direct", "local", "cloud" })
                seed.saveHistory(camera(int(seed.history().size()), method));
        }
        start();
        QTRY_VERIFY(item("savedCamera3"));
        QCOMPARE(rowTexts(), (QStringList { "Nursery 3 | Cloud", "Nursery 2 | Local network", "Nursery 1 | Direct hotspot",
                                 "Nursery 0 | Custom streaming server" }));
        // The custom camera's picture; the broken Base64 of the direct one shows the fallback icon.
        QTRY_COMPARE(findIn(item("savedCamera3"), "savedCameraThumbnail")->property("status").toInt(), 1);
        QVERIFY(!findIn(item("savedCamera3"), "savedCameraFallbackIcon")->isVisible());
        QVERIFY(findIn(item("savedCamera2"), "savedCameraFallbackIcon")->isVisible());
        shoot(QStringLiteral("home-cameras-420x760"));
        resize(1280, 800);
        QTRY_VERIFY(item("homeBody")->property("sideBySide").toBool());
        shoot(QStringLiteral("home-cameras-1280x800"));
        resize(420, 760);
        QTRY_COMPARE(item("homeBody")->width(), 420.0);

        // A long press starts picking; a tap then toggles instead of opening the viewer.
        longPress("savedCamera1");
        QTRY_VERIFY(item("selectionBar")->isVisible());
        click("savedCamera2");
        QCOMPARE(item("selectionCount")->property("text").toString(), QStringLiteral("2 selected"));
        QCOMPARE(navigation()->property("depth").toInt(), 1);
        click("selectAllButton");
        QCOMPARE(item("selectionCount")->property("text").toString(), QStringLiteral("4 selected"));
        QTRY_COMPARE(item("selectionBar")->opacity(), 1.0);
        shoot(QStringLiteral("home-selection-420x760"));

        click("deleteSelectedButton");
        QTRY_VERIFY(shownPopup("deleteCamerasDialog"));
        shoot(QStringLiteral("home-delete-confirmation"));
        click("deleteCamerasConfirm");
        QTRY_VERIFY(item("emptySavedCameras")->isVisible());
        QTRY_VERIFY(!item("selectionBar")->isVisible());
        QVERIFY(_state->history().isEmpty());
        for (const QString &key : _secure.values().keys())
            QVERIFY2(!key.startsWith(QLatin1String("historyCode:")), qPrintable(key)); // the codes went too
        // As the next run reads the file.
        QCOMPARE(PreferenceStore::open(preferencesPath()).getStringList(QStringLiteral("history")), std::optional(QStringList()));
    }

    void theStartButtonAsksForTheChildThenOpensTheStation()
    {
        const quint16 port = closedPort();
        {
            AppState seed(*_prefs, _secure);
            seed.load();
            // Both children's settings: the LAN route alone, no approval.
            seed.saveMonitorSettings(seed.monitorSettings().copyWith({ .requireViewerApproval = false,
                .cloudStreaming = false, .localNetworkStreaming = true, .localNetworkPort = port }));
            seed.addChild(QStringLiteral("Second"));
            seed.selectChild(seed.children().first().id());
        }
        start();
        const QString second = _state->children()[1].id();

        // Cancel ends the road: nothing changes, nothing opens.
        click("startCameraButton");
        QTRY_VERIFY(shownPopup("childChoiceDialog"));
        shoot(QStringLiteral("child-dialog-420x760"));
        click("childChoiceCancel");
        QTRY_VERIFY(!popup("childChoiceDialog"));
        QCOMPARE(navigation()->property("depth").toInt(), 1);
        QVERIFY(_state->currentChildId() != second);

        click("startCameraButton");
        QTRY_VERIFY(item("childChoice1"));
        click("childChoice1");
        QCOMPARE(_state->currentChildId(), second);
        QTRY_COMPARE(navigation()->property("depth").toInt(), 2);
        QVERIFY(item("CameraStationScreen"));
        Json health;
        QTRY_VERIFY_WITH_TIMEOUT((health = healthOf(port, _state->sourcePairingCode())).is_object()
                && health.value("streamId", std::string()) == _state->sourceStreamId().toStdString(),
            20000);
        // Stored as current for the next run too.
        AppState restarted(*_prefs, _secure);
        restarted.load();
        QCOMPARE(restarted.currentChildId(), second);
    }

    void theFeatureTourListsSixEntries()
    {
        start();
        click("featureTourButton");
        QTRY_VERIFY(shownPopup("featureTourDialog"));
        QTRY_VERIFY(item("featureTourEntry5"));
        QTRY_COMPARE(popup("featureTourDialog")->property("opacity").toReal(), 1.0);
        shoot(QStringLiteral("feature-tour-420x760"));
        click("featureTourOk");
        QTRY_VERIFY(!popup("featureTourDialog"));
    }

private:
    static QString screenshotDir() { return QStringLiteral(VELMORA_SCREENSHOT_DIR); }
    QString preferencesPath() const { return _folders->path(QStringLiteral("p.json")); }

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

    void start()
    {
        _state = std::make_unique<AppState>(*_prefs, _secure);
        _shell = std::make_unique<AppShell>(*_state, QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(_shell.get());
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        _engine->load(QUrl(QStringLiteral("qrc:/Velmora/App/Main.qml")));
        QVERIFY(!_engine->rootObjects().isEmpty());
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().first());
        QVERIFY(_window);
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        bootstrapAfterFirstFrame(_window, *_state);
        QTRY_VERIFY_WITH_TIMEOUT(item("HomeScreen") && item("HomeScreen")->opacity() == 1.0
                && !item("BrandIntroScreen"),
            6000);
    }

    void resize(int width, int height)
    {
        _window->resize(width, height);
        QTRY_COMPARE(_window->contentItem()->size(), QSizeF(width, height));
    }

    QQuickItem *item(const char *name) const { return find(_window->contentItem(), QLatin1String(name)); }
    static QQuickItem *findIn(QQuickItem *from, const char *name) { return find(from, QLatin1String(name)); }
    QObject *navigation() const { return item("navigation"); }
    // Dialogs are popups: objects of the root view, shown on its overlay.
    QObject *popup(const char *name) const
    {
        return _engine->rootObjects().first()->findChild<QObject *>(QLatin1String(name));
    }
    bool shownPopup(const char *name) const
    {
        QObject *found = popup(name);
        return found && found->property("visible").toBool();
    }
    HomeScreenState *homeState() const
    {
        return item("HomeScreen")->property("homeState").value<HomeScreenState *>();
    }

    QStringList rowTexts() const
    {
        QStringList rows;
        for (int n = 0; QQuickItem *row = item(qPrintable(QStringLiteral("savedCamera%1").arg(n))); ++n)
            rows << row->property("title").toString() + QStringLiteral(" | ") + row->property("methodLabel").toString();
        return rows;
    }

    void click(const char *name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        clickAt(target);
    }
    // A control inside a popup (a drawer's items are not under the window's content item).
    void clickIn(QObject *popup, const char *name)
    {
        QQuickItem *content = popup->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        QQuickItem *target = find(content, QLatin1String(name));
        QVERIFY2(target, name);
        clickAt(target);
    }
    void clickAt(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }
    void longPress(const char *name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mousePress(_window, Qt::LeftButton, {}, centre);
        QTRY_VERIFY(item("selectionBar")->property("opacity").toReal() > 0);
        QTest::mouseRelease(_window, Qt::LeftButton, {}, centre);
    }

    void shoot(const QString &name)
    {
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    MemorySecureStore _secure;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow *_window = nullptr;
};

QTEST_MAIN(TestHomeScreenView)
#include "tst_home_screen_view.moc"
