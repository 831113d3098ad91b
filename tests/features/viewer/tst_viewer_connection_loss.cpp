// The viewer when its signalling goes: a carrier of the test's own (a loopback test camera) that closes the socket,
// refuses the stream or rejects the viewer; and the receive watchdog that tells when the camera's media stopped.
#include <QElapsedTimer>
#include <QtTest>

#include "viewer_test_fixture.h"

namespace {

StreamHistoryItem::Fields camera(const QString &method, const TestCarrier &carrier)
{
    return { .name = "Nursery", .streamId = "stream-1", .code = "123456", .serverWs = carrier.wsUrl(),
        .serverHttp = carrier.httpUrl(), .connectionMethod = method };
}

/// The screen on a carrier, with a quick backoff and no still-frame polling.
std::unique_ptr<ViewerScreenState> openOn(ViewerInstallation &viewer, const QString &method, const TestCarrier &carrier)
{
    auto state = viewer.open(viewer.save(camera(method, carrier)));
    ViewerScreenState::Timing timing = ViewerInstallation::fastViewerTiming();
    timing.reconnectFirstMs = 40;
    timing.reconnectMaxMs = 160;
    timing.unknownStreamRetryMs = 400;
    state->setTiming(timing);
    state->setHooks({ .startFallbackFramePolling = [] {} });
    state->initState();
    state->handleFirstFrame();
    return state;
}

/// Registrations the carrier received from this screen's client id.
int registrationsOf(const TestCarrier &carrier, const ViewerScreenState &state)
{
    int count = 0;
    for (const Json &frame : carrier.frames)
        count += textOf(frame, "type") == "register" && textOf(frame, "clientId") == state.viewerClientId() ? 1 : 0;
    return count;
}

} // namespace

class TestViewerConnectionLoss : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void socketClosedRightAfterItsHandshake_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("local") << QStringLiteral("local");
        QTest::newRow("direct") << QStringLiteral("direct");
        QTest::newRow("cloud") << QStringLiteral("cloud");
    }

    /// The camera is away: the screen says so within seconds and tries again and again; once the camera is back
    /// the same viewer registers and the session goes on.
    void socketClosedRightAfterItsHandshake()
    {
        QFETCH(QString, method);
        ViewerInstallation viewer;
        TestCarrier carrier;
        bool away = true;
        QObject::connect(&carrier.server, &LoopbackHttpServer::webSocketAccepted, [&away](QWebSocket *socket) {
            if (away)
                socket->close();
        });
        auto state = openOn(viewer, method, carrier);

        QTRY_COMPARE(state->statusMessage(), english("connectionLost"));
        QVERIFY(state->signalingLost());
        QCOMPARE(state->connectionStatus(), "Failed");
        QVERIFY(state->statusStale());
        QTRY_VERIFY(carrier.sockets.size() >= 3); // tried again, and again
        QCOMPARE(state->statusMessage(), english("connectionLost")); // the failed tries are no news

        away = false;
        QTRY_VERIFY(carrier.connected());
        QTRY_VERIFY(registrationsOf(carrier, *state) >= 1); // the same viewer, on the socket that stays
        carrier.say({ { "type", "registered" } });
        QTRY_COMPARE(state->statusMessage(), english("waitingForCamera"));
        QVERIFY(!state->signalingLost());
        QVERIFY(!state->statusStale());
        QCOMPARE(state->signalingClient()->serverWs(), carrier.wsUrl());

        state->dispose();
        QVERIFY(!state->anyTimerActive());
    }

    /// The camera's last values stop being current with the socket: the clock stands at the time last seen and
    /// the values read as stale, until the camera speaks again.
    void lostSocketStopsTheCameraClock()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        MovableClock clock;
        auto state = viewer.open(viewer.save(camera("cloud", carrier)));
        state->setClock(clock.clock());
        ViewerScreenState::Timing timing = ViewerInstallation::fastViewerTiming();
        timing.reconnectFirstMs = 40;
        state->setTiming(timing);
        state->initState();
        state->handleFirstFrame();
        QTRY_VERIFY(carrier.connected());
        const qint64 cameraTime = QDateTime::currentMSecsSinceEpoch();
        carrier.say({ { "type", "status" }, { "streamTimeMillis", cameraTime }, { "viewers", 1 } });
        QTRY_VERIFY(state->streamTime().isValid());
        QDateTime shown = state->streamTime();
        clock.offsetMs += 5000;
        QVERIFY(qAbs(shown.msecsTo(state->streamTime()) - 5000) < 1000); // it runs with the viewer's time

        carrier.sockets.back()->close();
        QTRY_VERIFY(state->signalingLost());
        QVERIFY(state->statusStale());
        shown = state->streamTime();
        clock.offsetMs += 60000;
        QCOMPARE(state->streamTime(), shown);

        QTRY_VERIFY(carrier.sockets.size() == 2 && carrier.connected());
        carrier.say({ { "type", "status" }, { "streamTimeMillis", cameraTime + 70000 } });
        QTRY_VERIFY(!state->signalingLost());
        QTRY_VERIFY(state->streamTime() >= QDateTime::fromMSecsSinceEpoch(cameraTime + 70000));
        shown = state->streamTime();
        clock.offsetMs += 1000;
        QVERIFY(state->streamTime() > shown);
        QVERIFY(!state->statusStale());
    }

    /// A carrier that does not know the stream (the camera was reset or paired anew): the screen says, in the app's
    /// words and never the carrier's, that the camera must be added again, and keeps asking, slowly, while it is
    /// open; once the carrier knows the stream again the screen is back on it.
    void unknownStreamMustBeAddedAgain()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        bool known = false;
        QObject::connect(&carrier.server, &LoopbackHttpServer::webSocketAccepted, [&known](QWebSocket *socket) {
            // As the relay refuses: the error, then the close.
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket, &known] {
                if (known)
                    return;
                socket->sendTextMessage(QStringLiteral("{\"type\":\"error\",\"message\":\"invalid stream\"}"));
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            });
        });
        auto state = openOn(viewer, "cloud", carrier);
        QTRY_COMPARE(state->statusMessage(), english("cameraMustBeAddedAgain"));
        QElapsedTimer asking;
        asking.start();
        QTRY_VERIFY(registrationsOf(carrier, *state) >= 4);
        QCOMPARE(state->statusMessage(), english("cameraMustBeAddedAgain"));
        QVERIFY(!state->finalState()); // still trying: the spinner turns
        // Slowly: the tries after the first refusals are the unknown stream's wait apart, not the short backoff's
        // (which would have made dozens by now).
        QVERIFY2(asking.elapsed() >= 2 * 400, qPrintable(QString::number(asking.elapsed())));
        QVERIFY(registrationsOf(carrier, *state) <= 6);

        known = true;
        const int before = registrationsOf(carrier, *state);
        QTRY_VERIFY(carrier.connected() && registrationsOf(carrier, *state) > before);
        carrier.say({ { "type", "registered" } });
        QTRY_COMPARE(state->statusMessage(), english("waitingForCamera"));
        QVERIFY(!state->signalingLost());
    }

    /// A camera that takes the socket, says something and drops it again at once is not asked again at once: the
    /// backoff goes on growing over such short connections (only one that held starts the series afresh).
    void shortConnectionsDoNotRestartTheBackoff()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        QObject::connect(&carrier.server, &LoopbackHttpServer::webSocketAccepted, [](QWebSocket *socket) {
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket] {
                socket->sendTextMessage(QStringLiteral("{\"type\":\"status\",\"viewers\":1}"));
                socket->sendTextMessage(
                    QStringLiteral("{\"type\":\"offer\",\"from\":\"camera\",\"description\":{}}"));
                socket->close();
            });
        });
        auto state = viewer.open(viewer.save(camera("local", carrier)));
        ViewerScreenState::Timing timing = ViewerInstallation::fastViewerTiming();
        timing.reconnectFirstMs = 100;
        timing.reconnectMaxMs = 400;
        state->setTiming(timing);
        state->setHooks({ .startFallbackFramePolling = [] {} });
        state->initState();
        state->handleFirstFrame();
        QTRY_VERIFY(state->signalingLost());
        QElapsedTimer window;
        window.start();
        const size_t first = carrier.sockets.size();
        QTRY_VERIFY_WITH_TIMEOUT(window.hasExpired(3000), 5000);
        // 100, 200, 400, 400, ... ms apart: at most nine in 3 s; restarted on each message it would be thirty.
        const size_t tries = carrier.sockets.size() - first;
        QVERIFY2(tries >= 3 && tries <= 9, qPrintable(QString::number(tries)));
    }

    /// A rejected viewer stays closed: no reconnect, and the spinner stops.
    void rejectedViewerStaysClosed()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        auto state = openOn(viewer, "local", carrier);
        QTRY_VERIFY(carrier.connected());
        carrier.say({ { "type", "viewer-rejected" } });
        QTRY_VERIFY(!carrier.connected());
        QTRY_VERIFY(carrier.types().contains("leave"));
        QCoreApplication::processEvents();
        QCOMPARE(state->statusMessage(), english("viewerRejected"));
        QVERIFY(state->finalState());
        QVERIFY(!state->reconnectPending());
        QCOMPARE(state->signalingAttempts(), 1);
        QCOMPARE(carrier.sockets.size(), size_t(1));
    }

    /// A stop says more than the lost socket that follows it: the stop stays on screen while the screen reconnects
    /// for the camera's return.
    void stopThenLostSocketKeepsTheStop()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        auto state = openOn(viewer, "local", carrier);
        QTRY_VERIFY(carrier.connected());
        carrier.say({ { "type", "stream-stopped" } });
        QTRY_COMPARE(state->statusMessage(), english("streamStopped"));
        carrier.sockets.back()->close();
        QTRY_VERIFY(carrier.sockets.size() >= 2);
        QCOMPARE(state->statusMessage(), english("streamStopped"));
        QVERIFY(state->statusStale());
    }

    void watchdogFollowsTheMedia()
    {
        ReceiveWatchdog watchdog;
        // Lost well after stalled: a loaded machine may hold a check back for a while, and the flow would go from
        // flowing to lost at once.
        watchdog.setTiming({ .checkIntervalMs = 5, .stalledAfterMs = 60, .lostAfterMs = 600 });
        QSignalSpy changes(&watchdog, &ReceiveWatchdog::flowChanged);
        quint64 count = 0;
        bool arriving = true; // media arrives between any two checks, however far apart a loaded machine puts them
        QCOMPARE(watchdog.flow(), ReceiveWatchdog::Flow::Idle);
        watchdog.arm([&] { return arriving ? ++count : count; });
        QCOMPARE(watchdog.flow(), ReceiveWatchdog::Flow::Flowing);

        // Media that keeps arriving keeps it flowing, for longer than it takes to stall.
        QSignalSpy arrivals(&watchdog, &ReceiveWatchdog::mediaArrived);
        QTRY_VERIFY(arrivals.size() >= 40);
        QCOMPARE(watchdog.flow(), ReceiveWatchdog::Flow::Flowing);
        QCOMPARE(changes.size(), 1);

        // Nothing arrives: stalled, then lost; one frame makes it flow again.
        arriving = false;
        QTRY_COMPARE(watchdog.flow(), ReceiveWatchdog::Flow::Stalled);
        QTRY_COMPARE(watchdog.flow(), ReceiveWatchdog::Flow::Lost);
        ++count;
        QTRY_COMPARE(watchdog.flow(), ReceiveWatchdog::Flow::Flowing);
        QCOMPARE(changes.size(), 4);

        watchdog.disarm();
        QCOMPARE(watchdog.flow(), ReceiveWatchdog::Flow::Idle);
        QVERIFY(!watchdog.armed());
    }
};

QTEST_MAIN(TestViewerConnectionLoss)
#include "tst_viewer_connection_loss.moc"
