// The viewer records an alert while its installation's preference file cannot be written: the viewer goes on, the
// alert still sounds, and the user is told that it could not be saved.
#include <QDir>
#include <QtTest>

#include "core/app_state.h"
#include "platform/desktop_notifications.h"
#include "support/private_bus.h"
#include "viewer_test_fixture.h"

class TestViewerAlertStoreFailure : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void anAlertThatCannotBeSavedIsToldAndStillSounds()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        DesktopNotifications notifications(QStringLiteral("Velmora"), bus.connect());
        ViewerInstallation viewer;
        TestCarrier carrier;
        const StreamHistoryItem item = viewer.save({ .name = "Nursery", .streamId = "stream-1", .code = "123456",
            .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl(), .connectionMethod = "cloud" });
        auto state = viewer.open(item);
        QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
        int sounds = 0;
        QStringList snackBars;
        state->setClock([&now] { return now; });
        state->setAlertSound([&sounds] { ++sounds; });
        QObject::connect(state.get(), &ViewerScreenState::alertSnackBarRequested,
            [&snackBars](const QString &text) { snackBars.append(text); });
        ViewerScreenOptions options = state->options;
        options.soundAlertEnabled = true;
        state->setOptions(options);
        state->setNotifications(&notifications);
        QSignalSpy finished(state.get(), &ViewerScreenState::connectFinished);
        state->initState();
        state->handleFirstFrame();
        QVERIFY(!finished.isEmpty() || finished.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(carrier.connected());

        // The store's file becomes a folder: every later write of it fails, as on a full or read-only disk.
        const QString prefs = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("preferences.json"));
        QVERIFY(QFile::remove(prefs));
        QVERIFY(QDir().mkdir(prefs));

        QSignalSpy changed(state.get(), &ViewerScreenState::changed);
        carrier.say(Json { { "type", "status" }, { "soundLevel", 0.9 }, { "soundThreshold", 0.35 },
            { "motionScore", 0.0 }, { "motionThreshold", 0.45 } });
        QVERIFY(changed.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(snackBars.contains(AppLocalizations(QStringLiteral("en")).t(QStringLiteral("alertSaveFailed"))));
        QCOMPARE(sounds, 1);
        QVERIFY(viewer.appState().monitorEventHistory().isEmpty());

        // Still running: the next status is taken in as before.
        now = now.addSecs(9);
        changed.clear();
        carrier.say(Json { { "type", "status" }, { "soundLevel", 0.9 }, { "soundThreshold", 0.35 },
            { "motionScore", 0.0 }, { "motionThreshold", 0.45 } });
        QVERIFY(changed.wait(kTestWaitBackstopMs));
        QTRY_COMPARE(sounds, 2);
    }
};

QTEST_MAIN(TestViewerAlertStoreFailure)
#include "tst_viewer_alert_store_failure.moc"
