/*
 * Checks the viewer's alerts at two levels. Some tests feed levels and times straight into
 * ViewerAlertEvaluator; the others open a whole screen, send it camera statuses over a test
 * carrier, and then look at the history rows, snack bars, sound count, flash and desktop
 * notifications that follow. Time is set by hand before each status, so gaps of many seconds cost
 * no waiting. A screen test sets its options first, then connects, then sends statuses, each with
 * a second of its own. The last test turns to the alerts sheet and how its values and the screen's
 * affect each other.
 */
#include <QElapsedTimer>
#include <QtTest>

#include "core/app_state.h"
#include "features/viewer/alerts/viewer_alerts_sheet_state.h"
#include "notifications_stub.h"
#include "platform/desktop_notifications.h"
#include "support/private_bus.h"
#include "viewer_test_fixture.h"

namespace {

// One sound reading for the evaluator: seconds counted from kStart, not from the step before, and
// the level at that moment.
struct Step
{
    int atSeconds;
    double level;
};

const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

/// A cloud camera's viewer on a carrier of the test's own, on a clock the test moves, with its alert sound counted.
struct AlertScreen
{
    // The lambdas below keep `this`, so an AlertScreen must stay at the address where it was
    // built. The clock one reads `now` on every call, which is how moving `now` later moves the
    // screen's time.
    AlertScreen()
        : item(viewer.save({ .name = "Nursery", .streamId = "stream-1", .code = "123456",
            .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl(), .connectionMethod = "cloud",
            .childId = "child-1", .childName = "Mia" }))
    {
        state = viewer.open(item);
        state->setClock([this] { return now; });
        state->setAlertSound([this] { ++sounds; });
        QObject::connect(state.get(), &ViewerScreenState::alertSnackBarRequested,
            [this](const QString &text) { snackBars.append(text); });
    }
    // Takes null for a screen without desktop notifications. The spy exists before initState() so
    // that a finish during the two calls is counted too; wait() only sees a later one, hence the
    // check for an entry first. The carrier must also be connected before status() has anyone to
    // talk to.
    bool connect(DesktopNotifications *notifications)
    {
        state->setNotifications(notifications);
        QSignalSpy finished(state.get(), &ViewerScreenState::connectFinished);
        state->initState();
        state->handleFirstFrame();
        return (!finished.isEmpty() || finished.wait(kTestWaitBackstopMs))
            && QTest::qWaitFor([this] { return carrier.connected(); }, kTestWaitBackstopMs);
    }
    /// A status with these levels `atSeconds` after the start; true once the screen took it in. Its viewer count
    /// tells it from the statuses before it: the screen also changes for other reasons meanwhile.
    bool status(int atSeconds, double soundLevel, double motionScore = 0)
    {
        // The clock moves before the message goes out, so the screen judges the status at its own
        // second.
        now = kStart.addSecs(atSeconds);
        carrier.say(Json { { "type", "status" }, { "soundLevel", soundLevel }, { "soundThreshold", 0.35 },
            { "motionScore", motionScore }, { "motionThreshold", 0.45 }, { "viewers", atSeconds } });
        // Each call on one screen needs a new second: a repeated one would match the count already
        // there and return before the new status arrived. Second 0 works for the first status,
        // since an empty optional is not equal to one holding 0.
        return QTest::qWaitFor(
            [&] { return state->cameraStatus().viewerCount == std::optional(atSeconds); }, kTestWaitBackstopMs);
    }
    QList<MonitorEventHistoryEntry> rows() { return viewer.appState().monitorEventHistoryFor("stream-1", "viewer"); }

    // Order matters here: `item` is built from the viewer and the carrier's addresses, so both
    // stand above it. The screen state, declared after them, is destroyed before them.
    ViewerInstallation viewer;
    TestCarrier carrier;
    StreamHistoryItem item;
    std::unique_ptr<ViewerScreenState> state;
    QDateTime now = kStart;
    int sounds = 0;
    QStringList snackBars;
};

} // namespace

/// The viewer's own alerts: when a level is recorded and when it alerts, and what an alert does, with the desktop's
/// notifications on a private bus with a stub service (or none).
class TestViewerAlerts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordsWhenNewlyOverOrAfterEightSeconds_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<int>>("recordedAt");
        // The first 0.5 is newly over 0.35 and records. At 5 only 5 s have passed since that
        // record, so nothing; at 9 it is 9 s, more than 8, and it records again.
        QTest::newRow("0/5/9 s") << 0.35 << QList<Step> { { 0, 0.5 }, { 5, 0.5 }, { 9, 0.5 } } << QList<int> { 0, 9 };
        QTest::newRow("0/5/8 s: 8 is not more than 8")
            << 0.35 << QList<Step> { { 0, 0.5 }, { 5, 0.5 }, { 8, 0.5 } } << QList<int> { 0 };
        // The 0.1 at second 1 ends the stretch over the threshold, so second 2 counts as newly
        // over although the last record is only 2 s old.
        QTest::newRow("drop and rise records at once")
            << 0.35 << QList<Step> { { 0, 0.5 }, { 1, 0.1 }, { 2, 0.5 } } << QList<int> { 0, 2 };
        QTest::newRow("at the threshold is over") << 0.35 << QList<Step> { { 0, 0.35 } } << QList<int> { 0 };
        QTest::newRow("under never records") << 0.35 << QList<Step> { { 0, 0.34 }, { 20, 0.1 } } << QList<int> {};
        // NaN compares false with any number, so it must come out as not over the threshold.
        QTest::newRow("a level that is no number") << 0.35 << QList<Step> { { 0, qQNaN() } } << QList<int> {};
        // The 8 s run from the latest record, not from when the level rose: 17 is exactly 8 after
        // the record at 9 and stays silent, 18 is 9 after it and records.
        QTest::newRow("staying over, every 9 s")
            << 0.35 << QList<Step> { { 0, 1 }, { 9, 1 }, { 17, 1 }, { 18, 1 } } << QList<int> { 0, 9, 18 };
    }
    void recordsWhenNewlyOverOrAfterEightSeconds()
    {
        QFETCH(double, threshold);
        QFETCH(QList<Step>, steps);
        QFETCH(QList<int>, recordedAt);
        // One evaluator takes all the steps of a row, because its answer depends on the earlier
        // ones; each row starts with a fresh one.
        ViewerAlertEvaluator evaluator;
        QList<int> recorded;
        for (const Step &step : steps) {
            // Motion alongside stays under its threshold and records nothing.
            const auto records = evaluator.evaluate({ step.level, 0.1, threshold, 0.45 }, true, false,
                kStart.addSecs(step.atSeconds));
            for (const ViewerAlertEvaluator::Record &record : records) {
                QCOMPARE(record.type, "sound");
                QVERIFY(record.alert);
                recorded.append(step.atSeconds);
            }
        }
        QCOMPARE(recorded, recordedAt);
    }

    void soundAndMotionEachRecordWithTheirOwnSwitch()
    {
        ViewerAlertEvaluator evaluator;
        // Both levels are over their thresholds, 0.9 against 0.35 and 0.6 against 0.45, so both
        // are recorded, sound first. The two switches only decide each record's alert flag: off
        // for sound, on for motion.
        const auto records = evaluator.evaluate({ 0.9, 0.6, 0.35, 0.45 }, false, true, kStart);
        QCOMPARE(records, (QList<ViewerAlertEvaluator::Record> { { "sound", 0.9, 0.35, false },
                              { "motion", 0.6, 0.45, true } }));
        QVERIFY(evaluator.soundOverThreshold() && evaluator.motionOverThreshold());
    }

    /// One notification per record, with the product's name as its title and the alert's text.
    void notifiesEachRecordOnTheDesktop()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        NotificationsStub stub;
        QVERIFY(stub.serveOn(bus.connect()));
        DesktopNotifications notifications(QStringLiteral("Velmora"), bus.connect());
        AlertScreen screen;
        // Only the sound alert is switched on; the snack bar, sound and notification expected
        // below come from the options' defaults.
        ViewerScreenOptions options = screen.state->options;
        options.soundAlertEnabled = true;
        screen.state->setOptions(options);
        QVERIFY(screen.connect(&notifications));
        // The service has to be found before the first status, so that its alert has somewhere to
        // go.
        QTRY_VERIFY(notifications.isAvailable());

        QVERIFY(screen.status(0, 0.5));
        // The notification crosses the bus to the stub, so its arrival is waited for.
        QTRY_COMPARE(stub.shown.size(), 1);
        QCOMPARE(stub.shown[0].appName, "Velmora");
        QCOMPARE(stub.shown[0].summary, "Velmora");
        QCOMPARE(stub.shown[0].body, english("soundAlert"));
        // In the desktop notification protocol, 0 asks for a new notification instead of replacing
        // an earlier one.
        QCOMPARE(stub.shown[0].replacesId, 0u);
        QCOMPARE(screen.snackBars, QStringList { english("soundAlert") });
        QCOMPARE(screen.sounds, 1);
        QVERIFY(!screen.state->alertFlashVisible());

        // Second 5 is over the threshold but within 8 s of the first record, so the three statuses
        // make two records, at 0 and 9.
        QVERIFY(screen.status(5, 0.5));
        QVERIFY(screen.status(9, 0.6));
        QTRY_COMPARE(stub.shown.size(), 2);
        QCOMPARE(screen.sounds, 2);
        const QList<MonitorEventHistoryEntry> rows = screen.rows();
        QCOMPARE(rows.size(), 2);
        // Newest first, with the saved camera's child and name.
        QCOMPARE(rows[0].score(), 0.6);
        QCOMPARE(rows[1].score(), 0.5);
        QCOMPARE(rows[1].threshold(), 0.35);
        QCOMPARE(rows[1].type(), "sound");
        QCOMPARE(rows[1].childId(), std::optional<QString>("child-1"));
        QCOMPARE(rows[1].childName(), std::optional<QString>("Mia"));
        QCOMPARE(rows[1].streamName(), std::optional<QString>("Nursery"));
        // Telemetry holds the latest status: sound 0.6 from second 9, no motion, and the camera's
        // two thresholds.
        QCOMPARE(screen.state->alertTelemetry(), (ViewerAlertTelemetry { 0.6, 0, 0.35, 0.45 }));
    }

    void alertsOffStillRecord()
    {
        PrivateBus bus;
        NotificationsStub stub;
        QVERIFY(stub.serveOn(bus.connect()));
        DesktopNotifications notifications(QStringLiteral("Velmora"), bus.connect());
        AlertScreen screen;
        QVERIFY(screen.connect(&notifications));
        // The options are left as they come. Sound and motion are both over in both statuses, and
        // these lie 9 s apart, so each status adds two rows: four in all.
        QVERIFY(screen.status(0, 0.9, 0.9));
        QVERIFY(screen.status(9, 0.9, 0.9));
        QCOMPARE(screen.rows().size(), 4);
        QTRY_VERIFY(notifications.isAvailable());
        QCOMPARE(stub.shown.size(), 0);
        QCOMPARE(screen.sounds, 0);
        QVERIFY(screen.snackBars.isEmpty());
        QVERIFY(!screen.state->alertFlashVisible());
    }

    /// With only the flash on, an alert flashes for 650 ms and does nothing else.
    void onlyTheFlash()
    {
        PrivateBus bus;
        NotificationsStub stub;
        QVERIFY(stub.serveOn(bus.connect()));
        DesktopNotifications notifications(QStringLiteral("Velmora"), bus.connect());
        AlertScreen screen;
        ViewerScreenOptions options = screen.state->options;
        options.motionAlertEnabled = true;
        options.notifyPush = options.notifySound = options.notifyVibrate = false;
        options.notifyFlash = true;
        screen.state->setOptions(options);
        QVERIFY(screen.connect(&notifications));
        QElapsedTimer clock;
        // Started before the status is sent, so the measured time covers the whole flash and can
        // only come out longer than it.
        clock.start();
        QVERIFY(screen.status(0, 0, 0.8));
        QVERIFY(screen.state->alertFlashVisible());
        QTRY_VERIFY(!screen.state->alertFlashVisible());
        // Ten milliseconds under the flash's 650, to allow for a timer that fires slightly early.
        QVERIFY(clock.elapsed() >= 640);
        // Motion 0.8 is over 0.45 while sound 0 is under 0.35, hence a single row.
        QCOMPARE(screen.rows().size(), 1);
        QCOMPARE(screen.sounds, 0);
        QVERIFY(screen.snackBars.isEmpty());
        QCOMPARE(stub.shown.size(), 0);
    }

    /// Without a notification service the other actions still happen.
    void missingServiceFailsOnlyTheNotification()
    {
        // The bus itself runs, but no stub is served on it, so a notification finds nobody to take
        // it.
        PrivateBus bus;
        QVERIFY(bus.isUp());
        DesktopNotifications notifications(QStringLiteral("Velmora"), bus.connect());
        AlertScreen screen;
        ViewerScreenOptions options = screen.state->options;
        options.soundAlertEnabled = true;
        options.notifyFlash = true;
        screen.state->setOptions(options);
        QVERIFY(screen.connect(&notifications));
        QVERIFY(screen.status(0, 0.5));
        QCOMPARE(screen.sounds, 1);
        QCOMPARE(screen.snackBars.size(), 1);
        // Looked at before the waits below, which may let the flash run out.
        QVERIFY(screen.state->alertFlashVisible());
        QCOMPARE(screen.rows().size(), 1);
        QTRY_VERIFY(!notifications.isAvailable());
        QTRY_VERIFY(!screen.state->alertFlashVisible());
    }

    /// A threshold slider rules until the next status brings the camera's; the sheet keeps the user's value.
    void sheetSetsTheScreenAtOnce()
    {
        AlertScreen screen;
        QVERIFY(screen.connect(nullptr));
        QVERIFY(screen.status(0, 0.2));
        ViewerAlertsSheetState sheet;
        sheet.setScreenState(screen.state.get());
        QCOMPARE(sheet.soundThreshold(), 0.35);
        // Made after the first status, so that only the change caused by the slider is counted.
        QSignalSpy changed(screen.state.get(), &ViewerScreenState::changed);
        sheet.setSoundThreshold(0.1);
        QCOMPARE(screen.state->soundThreshold(), 0.1);
        QCOMPARE(changed.size(), 1);
        sheet.setMotionThreshold(0.01); // below the slider's range
        // The 0.01 is raised to 0.05, the lowest value the screen gets from the slider.
        QCOMPARE(screen.state->motionThreshold(), 0.05);
        sheet.setSoundAlertEnabled(true);
        sheet.setNotifyFlash(true);
        sheet.setFlashColor(QColor(0x11, 0x22, 0x33, 0x44));
        QVERIFY(screen.state->options.soundAlertEnabled);
        QVERIFY(screen.state->options.notifyFlash);
        QCOMPARE(screen.state->flashColor(), QColor(0x11, 0x22, 0x33, 0x44));
        // The next status brings the camera's threshold back; the open sheet keeps showing the user's.
        QVERIFY(screen.status(1, 0.2));
        // Every status carries the camera's own 0.35, which replaces the 0.1 on the screen.
        QCOMPARE(screen.state->soundThreshold(), 0.35);
        QCOMPARE(sheet.soundThreshold(), 0.1);
        // Reopened, the sheet starts from the screen.
        sheet.copyFromScreen();
        QCOMPARE(sheet.soundThreshold(), 0.35);
        // The switch survives the copy because the screen's options took it over earlier, and a
        // status does not reset it.
        QVERIFY(sheet.soundAlertEnabled());
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestViewerAlerts)
#include "tst_viewer_alerts.moc"
