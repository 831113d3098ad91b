// The viewer when its signalling goes: a carrier of the test's own (a loopback test camera) that closes the socket,
// refuses the stream or rejects the viewer; and the receive watchdog that tells when the camera's media stopped.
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

    /// A carrier that does not know the stream: the localised "camera not found", never its own words, and the
    /// screen keeps asking while it is open.
    void unknownStreamIsCameraNotFound()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        QObject::connect(&carrier.server, &LoopbackHttpServer::webSocketAccepted, [](QWebSocket *socket) {
            // As the relay refuses: the error, then the close.
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [socket] {
                socket->sendTextMessage(QStringLiteral("{\"type\":\"error\",\"message\":\"invalid stream\"}"));
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            });
        });
        auto state = openOn(viewer, "cloud", carrier);
        QTRY_COMPARE(state->statusMessage(), english("cameraNotFound"));
        QTRY_VERIFY(registrationsOf(carrier, *state) >= 3);
        QCOMPARE(state->statusMessage(), english("cameraNotFound"));
        QVERIFY(!state->finalState()); // still trying: the spinner turns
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
