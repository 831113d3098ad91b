#include <optional>

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

#include "camera_test_fixture.h"
#include "platform/keep_awake.h"
#include "platform/media/media_runtime.h"
#include "services/local_network/local_lan_stream_server.h"

namespace {

/// Counts what the camera asks of its keep-awake; with `slow` the taking stays unfinished until released.
class CountingKeepAwake : public KeepAwake
{
public:
    QFuture<void> acquire() override
    {
        ++acquires;
        held = true;
        if (!slow)
            return QtFuture::makeReadyFuture();
        taking.emplace();
        taking->start();
        return taking->future();
    }
    void release() override
    {
        ++releases;
        held = false;
        if (taking) {
            taking->finish();
            taking.reset();
        }
    }
    bool isHeld() const override { return held; }

    bool slow = false;
    int acquires = 0;
    int releases = 0;
    bool held = false;
    std::optional<QPromise<void>> taking;
};

/// A LAN-only camera screen on the test source whose keep-awake the test counts.
struct KeepAwakeCamera
{
    KeepAwakeCamera()
        : installation(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()))
    {
        installation.setSettings({ .cloudStreaming = false, .localNetworkStreaming = true });
        state = std::make_unique<StreamScreenState>(*installation.appState);
        state->setTiming(fastTiming());
        state->setKeepAwake(keepAwake);
        QObject::connect(state.get(), &StreamScreenState::startStepWaiting, [this](const QString &step) {
            waits.append(step);
            acquiresAt.append(keepAwake->acquires);
        });
    }
    bool start()
    {
        QSignalSpy finished(state.get(), &StreamScreenState::startFinished);
        state->initState();
        return finished.wait(40000) || !finished.isEmpty();
    }
    int lanStarts() const
    {
        int starts = 0;
        for (const Json &entry : state->lanServer()->activityLog().entries())
            starts += entry.value("type", "") == "local_lan_started" ? 1 : 0;
        return starts;
    }

    CameraInstallation installation;
    std::shared_ptr<CountingKeepAwake> keepAwake = std::make_shared<CountingKeepAwake>();
    std::unique_ptr<StreamScreenState> state;
    QStringList waits;
    QList<int> acquiresAt; ///< the keep-awake's acquires when each wait began
};

} // namespace

class TestCameraKeepAwake : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaRuntime::requestTestSource(true); }

    void heldFromTheFirstPictureUntilClosed()
    {
        KeepAwakeCamera camera;
        QVERIFY(camera.start());
        QVERIFY(camera.state->hasLocalStream());
        QCOMPARE(camera.waits.first(), "capture");
        QCOMPARE(camera.acquiresAt.first(), 0); // not before the camera gives a picture
        QCOMPARE(camera.keepAwake->acquires, 1);
        QVERIFY(camera.keepAwake->held);

        // Minimised, the camera goes on streaming and stays awake; restored, it takes the lock again.
        camera.state->windowShownChanged(false);
        QVERIFY(camera.keepAwake->held);
        camera.state->windowShownChanged(true);
        QCOMPARE(camera.keepAwake->acquires, 2);
        QVERIFY(camera.keepAwake->held);

        camera.state->dispose();
        QVERIFY(!camera.keepAwake->held);
        QCOMPARE(camera.keepAwake->releases, 1);
        // A closed screen takes nothing when the window comes back.
        camera.state->windowShownChanged(true);
        QCOMPARE(camera.keepAwake->acquires, 2);
    }

    void theStartWaitsForTheLock_data()
    {
        QTest::addColumn<bool>("closedMeanwhile");
        QTest::newRow("taken") << false;
        QTest::newRow("closed while it is taken") << true;
    }
    void theStartWaitsForTheLock()
    {
        QFETCH(bool, closedMeanwhile);
        KeepAwakeCamera camera;
        camera.keepAwake->slow = true;
        std::optional<bool> sessionWhileTaken;
        QObject::connect(camera.state.get(), &StreamScreenState::startStepWaiting, [&](const QString &step) {
            if (step != "keepAwake")
                return;
            sessionWhileTaken = camera.state->session().has_value();
            if (closedMeanwhile) {
                camera.state->dispose();
                return;
            }
            QMetaObject::invokeMethod(
                camera.state.get(), [&] { camera.keepAwake->taking->finish(); }, Qt::QueuedConnection);
        });
        QStringList snackBars; // a LAN server that could not start says why here
        QObject::connect(camera.state.get(), &StreamScreenState::snackBarRequested,
            [&](const QString &text) { snackBars.append(text); });
        QVERIFY(camera.start());
        QCOMPARE(sessionWhileTaken, std::optional<bool>(false));
        if (!closedMeanwhile) {
            // Taken, the start goes on to the session and the LAN server.
            QVERIFY(camera.state->session());
            QVERIFY2(camera.lanStarts() == 1, qPrintable(snackBars.join(QLatin1Char('\n'))));
            QVERIFY(camera.keepAwake->held);
            return;
        }
        // Closed meanwhile: the session went no further, and the lock was let go.
        QCOMPARE(camera.waits.last(), "keepAwake");
        QVERIFY(!camera.state->session());
        QCOMPARE(camera.lanStarts(), 0);
        QVERIFY(!camera.keepAwake->held);
        QCOMPARE(camera.keepAwake->releases, 1);
    }
};

QTEST_GUILESS_MAIN(TestCameraKeepAwake)
#include "tst_camera_keep_awake.moc"
