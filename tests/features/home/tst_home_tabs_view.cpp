// The home hub's tabs in the whole root view on a real X display (xvfb): each tab is made anew when it is shown,
// so the recordings list the folders as they are, the tracker starts at its first period and page, and a
// tracker export that finishes after the tab was left offers nothing; the tracker's tour dims the whole window;
// a camera just paired says so on its viewer. Screenshots go to <build>/screenshots/home-tabs.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "features/home/pairing_flows.h"
#include "features/recordings/recordings_screen_state.h"
#include "features/tracker/baby_tracker_screen_state.h"
#include "features/tracker/tracker_overview_state.h"
#include "features/tracker/tracker_tour_state.h"
#include "home_view_fixture.h"
#include "pairing_flow_fixture.h"
#include "services/storage/capture_storage_service.h"
#include "services/tracker/baby_tracker_export_service.h"
#include "support/loopback_http_server.h"
#include "support/test_paths.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

namespace {

const QString kStream = uuidText(1);
const QString kCode = QStringLiteral("9d8c7b6a-5e4f-4a3b-8c2d-1e0f9a8b7c6d");

QByteArray pngBytes()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestHomeTabsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        _app.reset();
        _app.prefs().setBool(QStringLiteral("onboardingSeen"), true);
        // The first-run coach and the review prompt would cover the hub these tests drive.
        _app.prefs().setInt(QStringLiteral("homeCoachVersionSeen"), 2);
        _app.prefs().setBool(QStringLiteral("reviewPromptShown"), true);
        _app.prefs().setBool(QStringLiteral("trackerHelpSeen"), true);
    }
    void cleanup() { _app.stop(); }

    void recordingsListTheFoldersAsTheyAreWhenTheTabOpens()
    {
        _app.start();
        _app.resize(420, 760);
        showTab(2);
        QTRY_VERIFY_WITH_TIMEOUT(recordingsShown() && _app.item("recordingsEmptyView")->isVisible(), kUiWaitMs);

        // A snapshot written while another tab is shown (as the viewer writes one) is there when Recordings opens.
        showTab(0);
        CaptureStorageService storage;
        const QString first = QDir(storage.snapshotsDirectory(_app.state().monitorSettings()))
                                  .filePath(QStringLiteral("Baby_cam_20250307_083000_snapshot.png"));
        QVERIFY(writeFile(first, pngBytes()));
        showTab(2);
        QTRY_COMPARE_WITH_TIMEOUT(tileTitles(), QStringList { QFileInfo(first).fileName() }, kUiWaitMs);
        _app.shoot(QStringLiteral("recordings-after-a-capture-420x760"));

        // Captures go to another folder: the old folder's files are no longer listed, the new one's are.
        showTab(3);
        const QString other = QDir(_app.preferencesPath() + QStringLiteral(".captures")).absolutePath();
        BabyMonitorSettings::Changes changes;
        changes.captureStorageMode = QStringLiteral("custom");
        changes.captureStorageDirectory = other;
        _app.state().saveMonitorSettings(_app.state().monitorSettings().copyWith(changes));
        const QString second = QDir(storage.snapshotsDirectory(_app.state().monitorSettings()))
                                   .filePath(QStringLiteral("Baby_cam_20250307_090000_snapshot.png"));
        QVERIFY(second.startsWith(other));
        QVERIFY(writeFile(second, pngBytes()));
        showTab(2);
        QTRY_COMPARE_WITH_TIMEOUT(tileTitles(), QStringList { QFileInfo(second).fileName() }, kUiWaitMs);
    }

    void theTrackerStartsAtItsFirstPeriodAndPageAfterATabSwitch()
    {
        _app.start();
        _app.resize(1280, 800);
        showTab(1);
        QTRY_VERIFY(trackerState());
        TrackerOverviewState *overview = trackerState()->overview();
        overview->setSelectedPeriod(QStringLiteral("month"));
        QQuickItem *pager = _app.item("graphPager");
        QVERIFY(pager);
        pager->setProperty("currentIndex", 2);
        QTRY_COMPARE(overview->graphPage(), 2);
        QCOMPARE(_app.item("periodLabel")->property("text").toString(), QStringLiteral("Last month"));

        showTab(3);
        showTab(1);
        QTRY_VERIFY(trackerState() && trackerState()->overview() != overview);
        QCOMPARE(trackerState()->overview()->selectedPeriod(), QStringLiteral("24h"));
        QCOMPARE(trackerState()->overview()->graphPage(), 0);
        QTRY_COMPARE(_app.item("graphPager")->property("currentIndex").toInt(), 0);
        QCOMPARE(_app.item("periodLabel")->property("text").toString(), QStringLiteral("Last 24 hours"));
    }

    // The export runs on while the parent goes to another tab: the file is written, but no save dialog opens over
    // that tab and nothing is said there.
    void aLateExportOffersNothingOnceTheTabIsGone()
    {
        _app.start();
        _app.resize(420, 760);
        BabyTrackerEntry::Fields note;
        note.type = QStringLiteral("note");
        note.note = QStringLiteral("Slept well");
        _app.state().addTrackerEntry(note);
        showTab(1);
        QTRY_VERIFY(trackerState() && _app.item("exportButton"));
        const QDir exports(BabyTrackerExportService::_exportDirectory());
        QVERIFY(exports.entryList(QDir::Files).isEmpty());

        // The export starts as its button starts it, and the tab goes in the same step, before the UI thread can
        // take in the worker's result.
        QVERIFY(QMetaObject::invokeMethod(trackerState(), "exportTracker"));
        QVERIFY(trackerState()->exporter()->exporting());
        _app.homeState()->selectTab(HomeScreenState::RecordingsTab);
        QTRY_VERIFY_WITH_TIMEOUT(!exports.entryList(QDir::Files).isEmpty(), kUiWaitMs);
        // The worker has handed its result over; whatever the UI thread does with it, it does now.
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, kUiWaitMs);
        QCoreApplication::processEvents();
        _app.settle();
        QObject *dialog = _app.popup("shareSaveDialog");
        QVERIFY(!dialog || !dialog->property("visible").toBool());
        QVERIFY(recordingsShown());
        QObject *snack = _app.popup("trackerSnackBar");
        QVERIFY(!snack || !snack->property("visible").toBool());
        _app.shoot(QStringLiteral("recordings-after-a-late-export-420x760"));
    }

    void theTourDimsTheWholeWindowAndStartsAgainWhenLeftMidway()
    {
        _app.prefs().setBool(QStringLiteral("trackerHelpSeen"), false);
        _app.start();
        _app.resize(420, 760);
        QObject *drawer = _app.item("homeHub")->property("drawer").value<QObject *>();

        // Left during its first scroll, before its overlay shows: the next tracker tab runs it from the start.
        showTab(1);
        QTRY_VERIFY(trackerState() && trackerState()->tour()->started());
        _app.homeState()->selectTab(HomeScreenState::HomeTab); // as the tab bar does while the list still scrolls
        QTRY_VERIFY(_app.item("homeBody"));
        QVERIFY(!_app.state().trackerHelpSeen());
        showTab(1);
        QTRY_VERIFY_WITH_TIMEOUT(trackerState() && trackerState()->tour()->overlayShown(), kUiWaitMs);
        TrackerTourState *tour = trackerState()->tour();
        QCOMPARE(tour->step(), 0);

        // The overlay covers the window, app bar and tab bar included; neither takes a click during the tour.
        QQuickItem *overlay = _app.item("trackerCoachOverlay");
        QVERIFY(overlay && overlay->isVisible());
        QCOMPARE(AppWindowHarness::sceneBox(overlay), QRectF(QPointF(0, 0), _app.window()->size()));
        _app.settle();
        _app.shoot(QStringLiteral("tracker-tour-step-1-420x760"));
        _app.click("homeTab0");
        _app.click("drawerButton");
        _app.settle();
        QCOMPARE(_app.homeState()->selectedTab(), int(HomeScreenState::BabyTrackerTab));
        QVERIFY(!drawer->property("visible").toBool());
        QCOMPARE(tour->step(), 0);

        // Skip ends it: stored as seen, and the hub takes clicks again.
        _app.click("coachSkip");
        QTRY_VERIFY(!tour->overlayShown());
        QVERIFY(_app.state().trackerHelpSeen());
        _app.click("homeTab0");
        QTRY_COMPARE(_app.homeState()->selectedTab(), int(HomeScreenState::HomeTab));
    }

    // "Camera added" shows where the parent is looking: on the viewer that the pairing opened above the home.
    void aPairedCameraSaysSoOnItsViewer()
    {
        LoopbackHttpServer server;
        QVERIFY(server.start());
        server.setHandler([](const QHttpServerRequest &request) {
            const Json route { { "serverHttp", "http://127.0.0.1:9" }, { "serverWs", "ws://127.0.0.1:9/ws" } };
            const bool known = request.url().path() == QStringLiteral("/api/streams/%1/route").arg(kStream);
            return QHttpServerResponse("application/json",
                QByteArray::fromStdString(Json { { "ok", known }, { "route", route } }.dump()),
                known ? QHttpServerResponder::StatusCode::Ok : QHttpServerResponder::StatusCode::NotFound);
        });
        _app.start();
        _app.resize(420, 760);
        auto *flows = _app.item("HomeScreen")->findChild<PairingFlows *>();
        QVERIFY(flows);
        const Json payload { { "type", "tavrin_stream" }, { "streamId", kStream.toStdString() },
            { "code", kCode.toStdString() }, { "serverHttp", server.httpUrl().toString().toStdString() },
            { "serverWs", "ws://127.0.0.1:9/ws" } };
        flows->connectFromPayload(QString::fromStdString(payload.dump()));
        QTRY_VERIFY_WITH_TIMEOUT(_app.item("ViewerPage"), kUiWaitMs);
        QTRY_VERIFY(!_app.navigation()->property("busy").toBool());
        QQuickItem *notice = _app.item("viewerPageNotice");
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->property("message").toString(), QStringLiteral("Camera added"));
        QCOMPARE(_app.state().history().size(), 1);
        _app.shoot(QStringLiteral("viewer-camera-added-420x760"));
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    void showTab(int index)
    {
        _app.click(qPrintable(QStringLiteral("homeTab%1").arg(index)));
        QTRY_COMPARE(_app.homeState()->selectedTab(), index);
    }
    bool recordingsShown() const
    {
        QQuickItem *screen = _app.item("recordingsScreen");
        return screen && screen->isVisible();
    }
    QStringList tileTitles() const
    {
        QStringList titles;
        QQuickItem *screen = _app.item("recordingsScreen");
        auto *recordings = screen ? screen->property("screenState").value<RecordingsScreenState *>() : nullptr;
        if (!recordings || recordings->loading())
            return titles;
        CapturesModel *model = recordings->model();
        for (int row = 0; row < model->rowCount(); ++row)
            titles.append(QFileInfo(model->data(model->index(row), CapturesModel::PathRole).toString()).fileName());
        return titles;
    }
    BabyTrackerScreenState *trackerState() const
    {
        QQuickItem *screen = _app.item("BabyTrackerScreen");
        return screen && screen->isVisible() ? screen->property("screenState").value<BabyTrackerScreenState *>()
                                             : nullptr;
    }

    HomeViewFixture _app { screenshotDir() };
};

QTEST_MAIN(TestHomeTabsView)
#include "tst_home_tabs_view.moc"
