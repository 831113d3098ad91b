// A night with one open viewer: the headless camera station (velmora-camera --test-source) on a test host, killed
// and started again, stopped cleanly, frozen, and at last reset to a new stream id. The viewer screen is made as the app
// makes it (its own timing, its own notifications on the session bus, its own alert tone on the sound server); a
// second viewer, whose parent turned the alert's sound and notifications off, watches beside it. Judged: the
// picture back with no input after each return, one notification and one tone per loss (none for the second
// viewer), the stopped dialog gone once the picture is back, and a reset camera shown as needing to be added again.
#include <QElapsedTimer>
#include <QtTest>

#include "camera_station.h"
#include "notifications_stub.h"
#include "platform/preference_store.h"
#include "sink_recording.h"
#include "support/temp_app_folders.h"
#include "support/test_lan.h"
#include "viewer_media_fixture.h"

namespace {

constexpr quint16 kLanPort = 18823;
/// After the camera is back (its LAN server answers), the picture moves again within this.
constexpr qint64 kPictureBackWithinMs = 15000;
/// The sound server's default sink, where the app's own tone plays (scripts/test.sh makes it).
const QString kDefaultSink = QStringLiteral("velmora_null");
/// A tone: windows louder than this, sounds apart when quieter for longer than kToneGapMs.
constexpr double kToneDbfs = -50.0;
constexpr qint64 kToneGapMs = 400;

} // namespace

class TestViewerNightWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cameraRestartsResetAndStops()
    {
        QVERIFY2(SinkRecording::serverIsUp(), "no sound server");
        QElapsedTimer clock;
        clock.start();
        SinkRecording tones(kDefaultSink, clock, SinkRecording::Sink::Existing);
        QVERIFY2(tones.isRecording(), qPrintable(tones.error()));
        // The session's bus is reached through the network namespace it was opened in: its connection and the
        // test's notification service are made before the test joins its LAN.
        QDBusConnection session = QDBusConnection::sessionBus();
        NotificationsStub notifications;
        QVERIFY(notifications.serveOn(session));

        TestLan lan(1);
        QVERIFY2(lan.isUp(), qPrintable(lan.error()));
        QVERIFY(!lan.joinTestNamespace().isEmpty());
        TempAppFolders cameraFolders;
        CameraStation camera(lan, { .showTimeOverlay = true, .requireViewerApproval = false, .cloudStreaming = false,
                                      .localNetworkStreaming = true, .localNetworkPort = kLanPort });
        const QString cameraProfile = PreferenceStore::defaultFilePath();
        QVERIFY(camera.openKeychain());
        QVERIFY(camera.start());

        ViewerInstallation viewer;
        const StreamHistoryItem item = viewer.save(camera.savedOnLan(kLanPort));
        auto state = viewer.openAsTheAppDoes(item);
        auto quiet = std::make_unique<ViewerScreenState>(viewer.appState(), item);
        ViewerScreenOptions alertsOff;
        alertsOff.notifySound = false;
        alertsOff.notifyPush = false;
        quiet->setOptions(alertsOff);
        quiet->initState();
        quiet->handleFirstFrame();
        QSignalSpy losses(state.get(), &ViewerScreenState::lossAlerted);
        QSignalSpy quietLosses(quiet.get(), &ViewerScreenState::lossAlerted);

        const auto tonesPlayed = [&tones] {
            tones.collect();
            return tones.loudRuns(kToneDbfs, kToneGapMs);
        };
        const auto liveAgain = [&](const char *after) {
            const FrameMark mark(*state);
            const FrameMark quietMark(*quiet);
            QElapsedTimer back;
            back.start();
            if (!QTest::qWaitFor([&] { return showsLivePicture(*state, mark); }, kPictureBackWithinMs + 15000)) {
                qWarning().noquote() << "no live picture after" << after << "; the camera said:" << camera.output();
                return false;
            }
            qInfo() << "picture back" << back.elapsed() << "ms after" << after;
            if (back.elapsed() > kPictureBackWithinMs)
                return false;
            return QTest::qWaitFor([&] { return showsLivePicture(*quiet, quietMark); }, kTestWaitBackstopMs);
        };
        QVERIFY(liveAgain("opening"));
        QCOMPARE(losses.size(), 0);

        // Killed and started again three times: each loss heard once, the picture back each time with no input.
        for (int kill = 1; kill <= 3; ++kill) {
            camera.killHard();
            QTRY_COMPARE(losses.size(), kill);
            QVERIFY(!state->notLiveText().isEmpty());
            QVERIFY(state->statusStale()); // the viewers, battery and meters shown faded
            QTRY_COMPARE(notifications.shown.size(), kill);
            QCOMPARE(notifications.shown.last().body, english("connectionLost"));
            QTRY_VERIFY2(tonesPlayed() >= kill, qPrintable(QString::number(tonesPlayed())));
            QVERIFY(camera.start());
            QVERIFY2(liveAgain("a restart"), qPrintable(QString::number(kill)));
            QCOMPARE(losses.size(), kill); // not once more on its return
        }

        // Stopped cleanly: the stopped dialog is asked for, and goes once the camera streams again by itself.
        QSignalSpy stoppedDialog(state.get(), &ViewerScreenState::streamStoppedDialogRequested);
        QSignalSpy stoppedDialogGone(state.get(), &ViewerScreenState::streamStoppedDialogDismissRequested);
        camera.stop();
        QTRY_COMPARE(stoppedDialog.size(), 1);
        QTRY_COMPARE(losses.size(), 4);
        QVERIFY(camera.start());
        QVERIFY(liveAgain("a clean stop"));
        QCOMPARE(stoppedDialogGone.size(), 1);
        QTRY_COMPARE(notifications.shown.size(), 4);

        // The tones on the sound server: one for each loss (the two viewers lose the camera at the same moment, so
        // the notifications are what tell that the second stayed silent).
        QTRY_VERIFY2(tonesPlayed() >= 4, qPrintable(QString::number(tonesPlayed())));
        QCOMPARE(tonesPlayed(), 4);
        QVERIFY(quietLosses.size() >= 1); // its losses were seen, but not notified
        QCOMPARE(notifications.shown.size(), 4);

        // Frozen: its media stops while its sockets stay open. The screen asks again on a new socket, and says it
        // reconnects only while it does; once the camera goes on, the picture is back with no input.
        camera.setHalted(true);
        QTRY_COMPARE(state->notLiveText(), english("connectionLost"));
        QVERIFY(state->signalingLost());
        QTRY_COMPARE(losses.size(), 5);
        camera.setHalted(false);
        QVERIFY(liveAgain("a freeze"));
        QVERIFY(!state->signalingLost());

        // Reset: the camera comes back under a new stream id. The screen says it must be added again and keeps
        // asking, not every moment.
        camera.killHard();
        const QString newStreamId = QStringLiteral("0c9d6d0e-4b5f-4d8e-9a51-7a3c1e2f9b10");
        {
            PreferenceStore profile = PreferenceStore::open(cameraProfile);
            profile.setString(QStringLiteral("sourceStreamId"), newStreamId);
        }
        camera.streamId = newStreamId;
        QVERIFY(camera.start());
        QTRY_COMPARE(state->statusMessage(), english("cameraMustBeAddedAgain"));
        QVERIFY(!state->finalState());
        const int attempts = state->signalingAttempts();
        QTRY_VERIFY(state->signalingAttempts() > attempts); // still asking
        QCOMPARE(state->statusMessage(), english("cameraMustBeAddedAgain"));
        QVERIFY(state->statusStale());

        quiet->dispose();
        state->dispose();
        QVERIFY(!state->anyTimerActive());
    }
};

QTEST_MAIN(TestViewerNightWatch)
#include "tst_viewer_night_watch.moc"
