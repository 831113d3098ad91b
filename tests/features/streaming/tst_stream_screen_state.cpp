/*
 * Runs the camera's stream screen state against servers on the loopback address and checks the
 * route it settles on, what viewers receive, which events reach the API server and what still runs
 * after a close. Tests that need a started screen build a CameraInstallation with its settings,
 * wrap its AppState in a Camera, and let start() run the event loop until startFinished. From
 * there, SignallingViewer objects collect messages on the LAN or relay side, while activityOf()
 * reads back the events held by the API server. Arrivals are awaited with the QTRY macros, and
 * absences are checked after a short fixed wait or directly after a call.
 */
#include <algorithm>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "camera_test_fixture.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/media_runtime.h"
#include "services/local_network/local_lan_stream_server.h"
#include "services/server/server_api.h"
#include "expected_status_keys.h"
#include "support/cloud_stand_in.h"
#include "support/loopback_http_server.h"

namespace {


/// One camera screen over an installation, with a viewer handler that records what the dispatcher hands on.
struct Camera
{
    // The spy is attached in the initialiser list and the handler and timing are set in the body,
    // so all three are in place before start() calls initState().
    explicit Camera(AppState &appState, StreamScreenState::Timing timing = fastTiming())
        : state(appState)
        , finished(&state, &StreamScreenState::startFinished)
    {
        viewers = std::make_shared<RecordingViewerHandler>();
        state.setViewerHandler(viewers);
        state.setTiming(timing);
    }
    // True means that the start ended, not that it succeeded: a failed capture and a screen closed
    // halfway also count as ended. Tests read quality() afterwards to learn which outcome they
    // got.
    bool start(int ms = kTestWaitBackstopMs)
    {
        state.initState();
        // QSignalSpy::wait() reacts only to an emission that comes after the call. The second
        // operand covers a startFinished that was already recorded while initState() ran.
        return finished.wait(ms) || !finished.isEmpty();
    }
    // Reads the state at this instant without waiting. Used right after dispose(), it therefore
    // demands that timers, capture, signalling client, discovery and LAN server are already down
    // when dispose() returns. It goes through capture() unchecked, so that pointer must still be
    // valid after a close.
    bool nothingRunning() const
    {
        return !state.anyTimerActive() && !state.capture()->isRunning() && !state.signalingClient()
            && !state.discoveryRunning() && !state.lanServerRunning();
    }
    /// A viewer registered on the camera's LAN server, as the app's viewers of a local camera are.
    std::unique_ptr<SignallingViewer> joinLan(const QString &clientId)
    {
        // lanServerInfo() and session() are dereferenced unchecked, so call this only after a
        // start that ended with the LAN server running.
        auto viewer = std::make_unique<SignallingViewer>(
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(state.lanServerInfo()->port()), clientId);
        // Returns without waiting for the registration; callers wait for a "registered" or
        // "status" message, or for the recorded join.
        viewer->join(state.session()->code(), state.session()->streamId());
        return viewer;
    }

    // Keep this before the spy: members are built in declaration order and the spy is constructed
    // from the address of state. In the reverse order of destruction the spy also goes first.
    StreamScreenState state;
    QSignalSpy finished;
    std::shared_ptr<RecordingViewerHandler> viewers;
};

// Blocks in a nested event loop until the reply ends. A timeout gives a null Json, and a body that
// does not parse gives a discarded one instead of an exception, because parse() is called with
// exceptions off. The HTTP status is not looked at.
Json getJson(const QString &url)
{
    // Must be declared before the reply. The manager is the reply's parent, so the unique_ptr has
    // to delete the reply first; the other way round it would be deleted twice.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that has already finished will not emit finished again, so isFinished() is asked
    // before waiting.
    if (!reply->isFinished() && !finished.wait(kTestWaitBackstopMs))
        return Json();
    return Json::parse(reply->readAll().toStdString(), nullptr, false);
}

/// How often the camera's LAN server was started (its own log keeps that across stops).
int lanStarts(const Camera &camera)
{
    int starts = 0;
    // An entry without a "type" falls back to the empty text and is not counted.
    for (const Json &entry : camera.state.lanServer()->activityLog().entries())
        starts += entry.value("type", "") == "local_lan_started" ? 1 : 0;
    return starts;
}

} // namespace

// Qt Test runs the private slots in declaration order, and a slot ending in _data supplies the
// rows for the slot of the same name. The tests build their own servers and installation; what
// they share is the media test source, so a test that switches it off has to switch it on again.
class TestStreamScreenState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so that captures work on a machine without a camera.
    void initTestCase() { MediaRuntime::requestTestSource(true); }

    // Both routes are on here, so the test can compare what the same camera sends through the
    // relay and through its LAN server, and then follow one event and the closing message along
    // both paths.
    void cloudRouteRunsOverTheStandIn()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
        installation.setSettings({ .showTimeOverlay = false,
            .cloudStreaming = true,
            .localNetworkStreaming = true,
            .localNetworkPort = closedPort() });
        AppState &appState = *installation.appState;
        Camera camera(appState);
        QVERIFY(camera.start());

        QCOMPARE(camera.state.quality(), StreamScreenState::kReady);
        QVERIFY(camera.state.startError().isEmpty());
        QVERIFY(camera.state.lanServerRunning());
        QVERIFY(camera.state.hasLocalStream());
        QVERIFY(camera.state.session());
        // The allocation answered: the session runs on the route's addresses and remembers our own API server.
        QCOMPARE(camera.state.session()->routerHttp(), std::optional<QString>(appState.serverHttp()));
        QCOMPARE(camera.state.session()->serverWs(), cloud.relayUrl());
        QVERIFY(camera.state.signalingClient());

        // The start event went straight to the API server, with the camera's client id.
        QList<EventLogEntry> events;
        // QTRY_VERIFY evaluates its expression again on every retry, so the assignment inside it
        // fetches the activity anew each time. When the check passes, events holds the very list
        // that passed, and the indexOf() below cannot return -1.
        QTRY_VERIFY(typesOf(events = activityOf(cloud.httpBase(), appState)).contains("stream_started"));
        const EventLogEntry started = events.at(typesOf(events).indexOf("stream_started"));
        QCOMPARE(
            keysOf(started.data()), QStringList({ "clientId", "babyName", "childId", "childName", "protocolVersion" }));
        QCOMPARE(textOf(started.data(), "clientId"), camera.state.clientId());

        // A relay viewer and a LAN viewer get the same status from the same sender.
        SignallingViewer viewer(cloud.relayUrl(), QStringLiteral("relay-viewer"));
        viewer.join(appState.sourcePairingCode(), appState.sourceStreamId());
        std::unique_ptr<SignallingViewer> lanViewer = camera.joinLan(QStringLiteral("lan-viewer"));
        QTRY_VERIFY(!viewer.ofType("status").empty());
        const Json relayed = viewer.ofType("status").back();
        // Only the leading keys are compared, which leaves room for keys that follow them in the
        // relayed message. The LAN copy further down is compared whole, with "from" and "streamId"
        // as its last two keys.
        QCOMPARE(keysOf(relayed).mid(0, kStatusKeys.size()), kStatusKeys);
        QCOMPARE(textOf(relayed, "from"), camera.state.clientId());
        QCOMPARE(textOf(relayed, "quality"), StreamScreenState::kReady);

        QTRY_VERIFY(!lanViewer->ofType("status").empty());
        const Json lanCopy = lanViewer->ofType("status").back();
        QCOMPARE(keysOf(lanCopy), kStatusKeys + QStringList({ "from", "streamId" }));
        QCOMPARE(textOf(lanCopy, "from"), camera.state.clientId());
        QCOMPARE(textOf(lanCopy, "streamId"), appState.sourceStreamId());
        // Both joins reach the viewer work, the LAN one marked as such.
        QCOMPARE(camera.viewers->joined.size(), size_t(2));
        int lanJoins = 0;
        // A join without the mark reads as false, so a total of 1 out of 2 shows both that the LAN
        // join is marked and that the relay join is not.
        for (const Json &joined : camera.viewers->joined)
            lanJoins += joined.value("localNetwork", false) ? 1 : 0;
        QCOMPARE(lanJoins, 1);

        // With a cloud client an event is a message to every viewer, never a post.
        QVERIFY(settle(camera.state._logBabyEventWithData(
            QStringLiteral("monitor_command_applied"), Json { { "command", "night_mode" } })));
        // (The test tone may raise sound alerts meanwhile; they are events too.)
        const auto hasCommandEvent = [](const std::vector<Json> &events) {
            return std::any_of(events.begin(), events.end(),
                [](const Json &event) { return textOf(event, "eventType") == "monitor_command_applied"; });
        };
        QTRY_VERIFY(hasCommandEvent(viewer.ofType("baby-event")));
        QTRY_VERIFY(hasCommandEvent(lanViewer->ofType("baby-event")));
        // Asked only after both viewers have received the event, so the camera has already dealt
        // with it by the time the server's list is read.
        QVERIFY(!typesOf(activityOf(cloud.httpBase(), appState)).contains("monitor_command_applied"));

        // Closing tells both carriers, and leaves nothing running.
        camera.state.dispose();
        // No waiting here, unlike the two checks below: the camera must be stopped when dispose()
        // returns, whereas the closing messages still have to travel through the viewers' sockets.
        QVERIFY(camera.nothingRunning());
        QTRY_VERIFY(!lanViewer->ofType("stream-stopped").empty());
        QCOMPARE(textOf(lanViewer->ofType("stream-stopped").front(), "from"), camera.state.clientId());
        QTRY_VERIFY(!viewer.ofType("stream-stopped").empty());
    }

    // With the cloud off the screen ends as local only, without a signalling client and without a
    // router address in its session. The camera's events then take the other path, as posts to the
    // API server, and LAN viewers do not see them.
    void localRouteAlone()
    {
        // Kept in a variable because the same number is given to the settings, compared with the
        // port the LAN server reports, and used in the health request.
        const quint16 lanPort = closedPort();
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
        installation.setSettings({ .showTimeOverlay = false,
            .cloudStreaming = false,
            .localNetworkStreaming = true,
            .localNetworkPort = lanPort });
        AppState &appState = *installation.appState;
        // Has to come before the start: a start with the cloud off leaves the session without a
        // route, as checked below. The other test that reads posted events with the cloud off does
        // the same.
        QVERIFY(allocateEarlier(cloud.httpBase(), appState));
        Camera camera(appState);
        QVERIFY(camera.start());

        QCOMPARE(camera.state.quality(), StreamScreenState::kLocalOnly);
        QVERIFY(!camera.state.signalingClient());
        QVERIFY(!camera.state.session()->routerHttp());
        QVERIFY(camera.state.lanServerRunning());
        QCOMPARE(camera.state.lanServerInfo()->port(), lanPort);
        // The LAN server describes the camera with these four keys only, far fewer than the full
        // set that _buildSourceMetadata() returns.
        QCOMPARE(keysOf(camera.state.lanServer()->metadata()),
            QStringList({ "babyName", "childId", "childName", "localNetwork" }));
        QVERIFY(camera.state.discoveryRunning());

        // The LAN server answers for this camera's stream.
        const Json health = getJson(
            QStringLiteral("http://127.0.0.1:%1/api/health?code=%2").arg(lanPort).arg(appState.sourcePairingCode()));
        QCOMPARE(textOf(health, "server"), "local-lan");
        QCOMPARE(textOf(health, "streamId"), appState.sourceStreamId());
        std::unique_ptr<SignallingViewer> lanViewer = camera.joinLan(QStringLiteral("lan-viewer"));
        QTRY_VERIFY(!lanViewer->ofType("registered").empty());

        // Without a cloud client the camera's events are posted to the API server, sender first; no start event.
        QList<EventLogEntry> events;
        // This first event comes from the start itself. Its type is the general
        // "monitor_command_applied", and the "command" field says that it was the LAN server
        // starting.
        QTRY_VERIFY(typesOf(events = activityOf(cloud.httpBase(), appState)).contains("monitor_command_applied"));
        QVERIFY(!typesOf(events).contains("stream_started"));
        const Json lanStarted = events.at(typesOf(events).indexOf("monitor_command_applied")).data();
        QCOMPARE(keysOf(lanStarted), QStringList({ "sourceClientId", "command", "url" }));
        QCOMPARE(textOf(lanStarted, "sourceClientId"), camera.state.clientId());
        QCOMPARE(textOf(lanStarted, "command"), "local_lan_started");
        QCOMPARE(textOf(lanStarted, "url"), camera.state.lanServerInfo()->webUrl());

        QVERIFY(settle(camera.state._logBabyEventWithData(QStringLiteral("monitor_command_applied"),
            Json { { "command", "white_noise" }, { "options", Json::object() } })));
        // The count is exactly 2: one event from the LAN server's start and one from the call
        // above. A third would mean that an event was posted twice.
        QTRY_COMPARE(typesOf(activityOf(cloud.httpBase(), appState)).count("monitor_command_applied"), 2);
        // Checked once the post has arrived. With a cloud client the same kind of event does reach
        // the LAN viewer, so this pins down the difference between the two paths.
        QVERIFY(lanViewer->ofType("baby-event").empty());
        // The camera's own events never go to its LAN server's activity log.
        for (const Json &entry : camera.state.lanServer()->activityLog().entries())
            QVERIFY(entry.value("type", "") != "monitor_command_applied");
    }

    // Counts battery reads, received statuses and quality samples against each other. Counting
    // avoids assumptions about how fast the machine runs the timers, but it only works because the
    // starting values are taken in the right order.
    void statusTimers()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
        installation.setSettings({ .showTimeOverlay = false,
            .cloudStreaming = false,
            .localNetworkStreaming = true,
            .localNetworkPort = closedPort() });
        // Both variables are captured by reference in the battery service, so they are declared
        // before the camera and outlive it.
        int batteryReads = 0;
        bool batteryKnown = false;
        Camera camera(*installation.appState);
        camera.state.setBatteryStatusService(BatteryStatusService([&]() -> std::optional<int> {
            ++batteryReads;
            return batteryKnown ? std::optional<int>(42) : std::nullopt;
        }));
        QVERIFY(camera.start());
        // Until a battery reading succeeds, the status says 100.
        std::unique_ptr<SignallingViewer> lan = camera.joinLan(QStringLiteral("lan-viewer"));
        // The limit is far above the five-second default of QTRY_VERIFY, as the first status may
        // be slow to come.
        QTRY_VERIFY_WITH_TIMEOUT(!lan->ofType("status").empty(), 40000);
        QCOMPARE(lan->ofType("status").front().at("batteryPercent").get<int>(), 100);
        batteryKnown = true;
        // Counts the statuses received from the given index on. With 5 received, statusesSince(1)
        // is 4, which leaves out the first status, the one checked for 100 above.
        const auto statusesSince = [&lan](size_t from) { return int(lan->ofType("status").size()) - int(from); };

        // Overlay off: only the 400 ms status, each with a battery read. A status that says 42 was built after the
        // battery became known, so each of them had a read of its own (one more may still be on its way).
        const int readsBefore = batteryReads;
        const qsizetype samplesBefore = camera.state.qualityHistory().size();
        const auto sayingKnown = [&lan] {
            const std::vector<Json> statuses = lan->ofType("status");
            return int(std::count_if(statuses.begin(), statuses.end(),
                [](const Json &status) { return status.at("batteryPercent").get<int>() == 42; }));
        };
        // Equality holds once no status is in transit. With 3 reads and 2 statuses of 42 received,
        // the check is tried again; at 3 and 3 it passes. A status sent without a read of its own
        // would push the right side ahead for good.
        QTRY_VERIFY(sayingKnown() >= 2 && batteryReads - readsBefore == sayingKnown());
        const int withoutOverlay = statusesSince(1);
        QCOMPARE(lan->ofType("status").back().at("batteryPercent").get<int>(), 42);

        // Switching the overlay on takes effect at the next tick, without a restart; those statuses read no battery.
        installation.setSettings({ .showTimeOverlay = true });
        const int readsThen = batteryReads;
        const size_t statusesThen = lan->ofType("status").size();
        // The difference is the number of statuses that came without a battery read. For example,
        // 8 new statuses with 2 reads give 6 and pass, while 8 statuses with 8 reads give 0, which
        // is what an ignored overlay setting would look like.
        QTRY_VERIFY(statusesSince(statusesThen) >= 8 && statusesSince(statusesThen) - (batteryReads - readsThen) >= 6);
        const int withOverlay = statusesSince(1) - withoutOverlay;
        // Every status records one quality sample (the newest statuses may still be on their way to the viewer).
        const qsizetype samples = camera.state.qualityHistory().size() - samplesBefore;
        // The sum is the number of statuses received after the first one, so there must be at
        // least that many samples. The next check closes the gap from the other side: samples is
        // now a fixed number, and the received statuses must catch up with it.
        QVERIFY(samples >= qsizetype(withoutOverlay + withOverlay));
        QTRY_VERIFY(qsizetype(lan->ofType("status").size()) - 1 >= samples);
        const Json last = lan->ofType("status").back();
        QCOMPARE(keysOf(last), kStatusKeys + QStringList({ "from", "streamId" }));
        QCOMPARE(last.at("showTimeOverlay").get<bool>(), true);
        // The stream time is wall-clock time in milliseconds since the epoch, not the time since
        // the stream began. Two seconds allow for the way to the viewer and for a slow machine.
        QVERIFY(std::abs(last.at("streamTimeMillis").get<qint64>() - QDateTime::currentMSecsSinceEpoch()) < 2000);
    }

    // The rows separate two kinds of allocation failure. A server that answers 500 still leaves
    // the camera "Ready" and without a notice, while one that gives no answer leaves it "Local
    // only" with a notice. Only the row with the dead relay gets a route, since its allocation
    // succeeds.
    void allocationAndRelayFailures_data()
    {
        QTest::addColumn<QString>("api");
        QTest::addColumn<bool>("relayUp");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("routed");
        QTest::addColumn<bool>("noticed"); // the screen says the cloud route failed
        QTest::newRow("allocation answered 500") << "refusing" << true << "Ready" << false << false;
        QTest::newRow("allocation never answers") << "silent" << true << "Local only" << false << true;
        QTest::newRow("allocation unreachable") << "closed" << true << "Local only" << false << true;
        QTest::newRow("relay unreachable") << "stand-in" << false << "Ready" << true << false;
    }
    void allocationAndRelayFailures()
    {
        QFETCH(QString, api);
        QFETCH(bool, relayUp);
        QFETCH(QString, quality);
        QFETCH(bool, routed);
        QFETCH(bool, noticed);

        const QString deadRelay = QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort());
        CloudStandIn cloud;
        QVERIFY(cloud.start(relayUp ? QStringList() : QStringList { QStringLiteral("--public-ws"), deadRelay }));
        LoopbackHttpServer refusing;
        refusing.setHandler([](const QHttpServerRequest &) {
            return QHttpServerResponse(QHttpServerResponder::StatusCode::InternalServerError);
        });
        QVERIFY(refusing.start());
        // A listening socket lets the connection come about, so the request hangs until the
        // camera's own time limit. A closed port refuses at once, which is why the two cases have
        // separate rows.
        QTcpServer silent; // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));

        QString apiBase = cloud.httpBase();
        if (api == "refusing")
            apiBase = refusing.httpUrl().toString(QUrl::StripTrailingSlash);
        else if (api == "silent")
            apiBase = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
        else if (api == "closed")
            apiBase = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        CameraInstallation installation(apiBase, relayUp ? cloud.relayUrl() : deadRelay);
        installation.setSettings({ .showTimeOverlay = false, .cloudStreaming = true });
        Camera camera(*installation.appState);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(camera.start());

        QCOMPARE(camera.state.quality(), quality);
        QVERIFY(camera.state.session());
        QCOMPARE(bool(camera.state.session()->routerHttp()), routed);
        // Without a route the app's own addresses serve the stream; the client still exists either way.
        if (!routed)
            QCOMPARE(camera.state.session()->serverHttp(), installation.appState->serverHttp());
        QVERIFY(camera.state.signalingClient());
        // The start has to sit out the whole allocation limit. Ending sooner would mean that the
        // allocation failed for some other reason than silence.
        if (api == "silent")
            QVERIFY(clock.elapsed() >= fastTiming().allocationMs);
        QVERIFY(camera.state.startError().isEmpty());
        QVERIFY(camera.state.discoveryRunning());
        QCOMPARE(!camera.state.cloudRouteNotice().isEmpty(), noticed);
    }

    // Capture comes before the routes, so its failure must leave no session, no LAN server and no
    // event on the API server, even though both routes are switched on.
    void captureThatFailsLeavesNothingRunning()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
        installation.setSettings({ .cloudStreaming = true, .localNetworkStreaming = true });
        MediaRuntime::requestTestSource(false); // this machine has no camera
        Camera camera(*installation.appState);
        // The result is kept and checked only after the test source is back on. QVERIFY leaves the
        // function when it fails, and the tests that follow would then run without a source.
        const bool ended = camera.start();
        MediaRuntime::requestTestSource(true);
        QVERIFY(ended);

        QCOMPARE(camera.state.quality(), StreamScreenState::kFailed);
        QVERIFY(!camera.state.startError().isEmpty());
        QVERIFY(!camera.state.hasLocalStream());
        QVERIFY(!camera.state.session());
        QVERIFY(camera.nothingRunning());
        QVERIFY(!camera.state.lanServerInfo());
        QVERIFY(activityOf(cloud.httpBase(), *installation.appState).isEmpty());
    }

    // The step is the name that startStepWaiting reports while the start waits there. An empty
    // step stands for a close after the start has ended, once with and once without the cloud.
    void closingMidStartStopsEverything_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("cloud");
        QTest::newRow("during capture") << "capture" << true;
        QTest::newRow("during allocation") << "allocation" << true;
        QTest::newRow("during signalling connect") << "signaling" << true;
        QTest::newRow("during the start event") << "startEvent" << true;
        QTest::newRow("after the start, cloud") << "" << true;
        QTest::newRow("after the start, LAN only") << "" << false;
    }
    void closingMidStartStopsEverything()
    {
        QFETCH(QString, step);
        QFETCH(bool, cloud);
        CloudStandIn standIn;
        QVERIFY(standIn.start());
        CameraInstallation installation(standIn.httpBase(), standIn.relayUrl());
        installation.setSettings({ .cloudStreaming = cloud, .localNetworkStreaming = true });
        Camera camera(*installation.appState);
        QStringList waits;
        // The connection has no receiver object, so the lambda runs directly inside the emission.
        // dispose() is thus called while the start is still at that step, not at some later turn
        // of the event loop.
        QObject::connect(&camera.state, &StreamScreenState::startStepWaiting, [&](const QString &waiting) {
            waits.append(waiting);
            if (waiting == step)
                camera.state.dispose();
        });
        // A start that was cut short must still emit startFinished; otherwise this would run into
        // its time limit and fail.
        QVERIFY(camera.start());
        if (step.isEmpty()) {
            QCOMPARE(camera.state.quality(), cloud ? StreamScreenState::kReady : StreamScreenState::kLocalOnly);
            camera.state.dispose();
        } else {
            QCOMPARE(waits.last(), step); // nothing waited after the close
        }
        QVERIFY(!camera.state.isOpen());
        QVERIFY(camera.nothingRunning());
        // The LAN server is started only by a start that ran to its end.
        QCOMPARE(lanStarts(camera), step.isEmpty() ? 1 : 0);
        // A step that was pending at the close may still complete afterwards. The pause gives it
        // the chance, and the repeated checks show that it did not bring anything back to life or
        // start the LAN server late.
        QTest::qWait(300);
        QVERIFY(camera.nothingRunning());
        QCOMPARE(lanStarts(camera), step.isEmpty() ? 1 : 0);
    }

    // Feeds the dispatcher in two ways: over a real LAN connection for joins, control messages and
    // a leave, and by calling _handleSignal() directly for messages with wrong or missing fields.
    void dispatcher()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
        installation.setSettings({ .showTimeOverlay = false, .cloudStreaming = false, .localNetworkStreaming = true });
        Camera camera(*installation.appState);
        QVERIFY(camera.start());
        const qsizetype samples = camera.state.qualityHistory().size();

        // A LAN join goes to the viewer work as the LAN server reports it.
        std::unique_ptr<SignallingViewer> lan = camera.joinLan(QStringLiteral("v1"));
        QTRY_COMPARE(camera.viewers->joined.size(), size_t(1));
        QCOMPARE(textOf(camera.viewers->joined.front(), "clientId"), "v1");
        QCOMPARE(camera.viewers->joined.front().value("localNetwork", false), true);

        // Control from a viewer without a peer (never admitted) is dropped.
        lan->client.send(Json { { "type", "monitor-command" }, { "command", "night_mode" } });
        lan->client.send(Json { { "type", "talk-state" }, { "active", true } });
        lan->client.send(Json { { "type", "viewer-media-preference" }, { "videoEnabled", false } });
        lan->client.send(
            Json { { "type", "answer" }, { "description", Json { { "sdp", "v=0" }, { "type", "answer" } } } });
        lan->client.send(Json { { "type", "candidate" }, { "candidate", Json::object() } });
        // That nothing happens cannot be awaited, so the messages get a fixed time to arrive
        // before the recording handler is checked.
        QTest::qWait(300);
        QVERIFY(camera.viewers->commands.isEmpty());
        QCOMPARE(camera.viewers->talkRefreshes, 0);
        QVERIFY(camera.viewers->videoPreferences.isEmpty());

        // A leave records a quality sample and rebuilds; the last viewer gone, the camera is "Ready" (it started
        // "Local only", without the cloud). The periodic status records samples and rebuilds too, so a new sample
        // and a rebuild may be the status's, not yet the leave's: the label is the leave's own mark.
        QCOMPARE(camera.state.quality(), StreamScreenState::kLocalOnly);
        QSignalSpy changed(&camera.state, &StreamScreenState::changed);
        settle(lan->client.close());
        // The three conditions are retried together because they may come true at different
        // moments: a periodic status can add a sample and a rebuild before the leave has been
        // handled.
        QTRY_VERIFY(camera.state.quality() == StreamScreenState::kReady
            && camera.state.qualityHistory().size() > samples && changed.size() >= 1);

        // Fields of another type drop the message; the carriers' own reports change nothing.
        changed.clear();
        // Read directly before the calls, with no waiting up to the comparisons. The periodic
        // status therefore gets no turn to add a sample of its own, and the counts can be compared
        // for equality.
        const qsizetype samplesBefore = camera.state.qualityHistory().size();
        camera.state._handleSignal(Json { { "type", "viewer-left" }, { "clientId", 7 } });
        camera.state._handleSignal(Json { { "type", "error" }, { "message", "socket closed" } });
        camera.state._handleSignal(Json { { "type", "closed" } });
        camera.state._handleSignal(Json { { "type", 3 } });
        camera.state._handleSignal(Json { { "type", "talk-state" }, { "active", true } }); // no sender
        QCOMPARE(camera.state.qualityHistory().size(), samplesBefore);
        QCOMPARE(camera.state.quality(), StreamScreenState::kReady);
        QCOMPARE(changed.size(), 0);
    }

    // Covers the log call in two situations: before any start, when there is no session, and after
    // a LAN-only start whose API server is unreachable.
    void eventsWithoutSessionOrServer()
    {
        // Posting to a server that is gone: the delivery still finishes, and nothing fails the caller.
        CameraInstallation installation(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
        installation.setSettings({ .cloudStreaming = false, .localNetworkStreaming = true });
        Camera camera(*installation.appState);
        QVERIFY(settle(camera.state._logBabyEventWithData(QStringLiteral("sound_detected"), Json::object())));
        QVERIFY(camera.start());
        QCOMPARE(camera.state.quality(), StreamScreenState::kLocalOnly);
        QFuture<void> lost = camera.state._logBabyEventWithData(QStringLiteral("sound_detected"), Json::object());
        QVERIFY(settle(lost));
        // A QFuture that carries an exception also reports itself as canceled, so this shows that
        // the failed post was swallowed and not passed on to the caller.
        QVERIFY(!lost.isCanceled());
    }

    void resumeRenewsAnOfflineCloudCarrier()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        // No API server answers at first, but the relay does: the start ends offline, and so does a renewal while the
        // API server is still away; once it answers, a renewal gets the route and the relay.
        const quint16 apiPort = closedPort();
        CameraInstallation installation(QStringLiteral("http://127.0.0.1:%1").arg(apiPort), cloud.relayUrl());
        installation.setSettings({ .showTimeOverlay = false, .cloudStreaming = true, .localNetworkStreaming = true });
        Camera camera(*installation.appState);
        QVERIFY(camera.start());
        QCOMPARE(camera.state.quality(), StreamScreenState::kLocalOnly);
        const QString notice = camera.state.cloudRouteNotice();
        QVERIFY(!notice.isEmpty());
        std::unique_ptr<SignallingViewer> lan = camera.joinLan(QStringLiteral("lan-viewer"));
        QTRY_VERIFY(!lan->ofType("registered").empty());
        // Watched, not held as an address: the renewed client may be made where the old one was freed.
        const QPointer<SignalingClient> first = camera.state.signalingClient();
        QVERIFY(first);

        QStringList labels;
        // Repeated labels are folded into one. The first change is recorded whatever it carries,
        // so a rebuild that comes before the label moves puts the old label at the front: "Local
        // only", "Connecting", "Local only".
        QObject::connect(&camera.state, &StreamScreenState::changed, [&] {
            if (labels.isEmpty() || labels.last() != camera.state.quality())
                labels.append(camera.state.quality());
        });
        // The LAN viewer is the witness, as its connection lasts through both renewals. Its
        // messages pile up, so the second renewal is recognised by a count of 2, not by a fresh 1.
        auto restarts = [&] {
            std::vector<Json> found;
            for (const Json &event : lan->ofType("baby-event")) {
                if (textOf(event.at("data"), "command") == "cloud_signaling_restarted")
                    found.push_back(event);
            }
            return found;
        };
        camera.state.didChangeAppLifecycleState(AppLifecycleState::Resumed);
        // The restart event marks the end of the renewal, so the labels, the notice and the
        // session can be compared below without more waiting.
        QTRY_COMPARE(restarts().size(), size_t(1));
        QCOMPARE(labels, QStringList({ "Local only", "Connecting", "Local only" }));
        QCOMPARE(camera.state.cloudRouteNotice(), notice);
        QVERIFY(!camera.state.session()->routerHttp());

        CloudStandIn api;
        // This second server takes over the API port but hands out the relay of the first one,
        // which has been running all along. The serverWs check below relies on that.
        QVERIFY(api.start({ QStringLiteral("--port"), QString::number(apiPort), QStringLiteral("--public-ws"),
            cloud.relayUrl() }));
        labels.clear();
        camera.state.didChangeAppLifecycleState(AppLifecycleState::Resumed);
        QTRY_COMPARE(camera.state.quality(), StreamScreenState::kReady);
        QCOMPARE(labels, QStringList({ "Local only", "Connecting", "Ready" }));
        QVERIFY(camera.state.cloudRouteNotice().isEmpty());
        QVERIFY(camera.state.session()->routerHttp());
        // The watched pointer turns null when the old client is deleted. The first half of the
        // condition is needed, since a missing new client would otherwise have to be told apart
        // from a deleted old one.
        QVERIFY(camera.state.signalingClient() && camera.state.signalingClient() != first);
        QTRY_COMPARE(restarts().size(), size_t(2));
        QCOMPARE(textOf(restarts().back().at("data"), "serverWs"), cloud.relayUrl());

        // A working carrier is left alone on the next resume.
        SignalingClient *second = camera.state.signalingClient();
        camera.state.didChangeAppLifecycleState(AppLifecycleState::Resumed);
        QTest::qWait(200);
        QCOMPARE(camera.state.signalingClient(), second);
    }

    // The custom label takes both custom switches on and the local, direct and cloud routes all
    // off. The first row meets this, the next three add one other route each, the fifth takes away
    // customEnabled, and the last has no custom route at all.
    void offlineLabel_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("customEnabled");
        QTest::addColumn<bool>("customOn");
        QTest::addColumn<QString>("label");
        QTest::newRow("only the custom route") << false << false << false << true << true << "Custom streaming server";
        QTest::newRow("custom and local") << false << true << false << true << true << "Local only";
        QTest::newRow("custom and direct") << false << false << true << true << true << "Local only";
        QTest::newRow("custom and cloud") << true << false << false << true << true << "Local only";
        QTest::newRow("custom switched on but not enabled") << false << false << false << false << true << "Local only";
        QTest::newRow("local only") << false << true << false << false << false << "Local only";
    }
    void offlineLabel()
    {
        QFETCH(bool, cloud);
        QFETCH(bool, local);
        QFETCH(bool, direct);
        QFETCH(bool, customEnabled);
        QFETCH(bool, customOn);
        QFETCH(QString, label);
        CameraInstallation installation(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("ws://127.0.0.1:1/ws"));
        // The expected labels are English texts, so the locale is fixed before the label is built.
        installation.appState->setLocale(QStringLiteral("en"));
        // The state is used without initState(), so nothing is started and the addresses above
        // serve only to fill the installation.
        StreamScreenState state(*installation.appState);
        const BabyMonitorSettings settings = BabyMonitorSettings().copyWith({ .cloudStreaming = cloud,
            .localNetworkStreaming = local,
            .directConnectionStreaming = direct,
            .customStreamingServerEnabled = customEnabled,
            .customStreamingServerStreaming = customOn });
        QCOMPARE(state._offlineStreamStatusLabel(settings), label);
    }

    // Checks the metadata a camera announces about itself: the order of its last keys, the values
    // taken from the settings and the child, and the number types.
    void sourceMetadata()
    {
        CameraInstallation installation(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("ws://127.0.0.1:1/ws"));
        AppState &appState = *installation.appState;
        installation.setSettings({ .streamQuality = QStringLiteral("high"), .nightLightColor = 0xFF112233LL });
        StreamScreenState state(appState);
        const Json metadata = state._buildSourceMetadata(appState.monitorSettings());
        const QStringList extra { "babyName", "childId", "childName", "soundSensitivity", "motionSensitivity",
            "backgroundAudio", "whiteNoise", "lullaby", "nightMode", "lullabyVolume", "nightLightMode",
            "nightLightBrightness", "nightLightColor", "streamQuality", "streamQualityLabel", "routingRegion",
            "betaTesting", "selectedLullabyId", "lullabies" };
        const QStringList keys = keysOf(metadata);
        // Compares the last 19 keys, in order. A key added behind "lullabies" or a changed order
        // fails here, while the keys in front of them are left open.
        QCOMPARE(keys.mid(keys.size() - extra.size()), extra);
        QCOMPARE(textOf(metadata, "clientRole"), "source");
        QCOMPARE(textOf(metadata, "childName"), appState.currentChild().name());
        QCOMPARE(textOf(metadata, "streamQualityLabel"), "High 1080p/30fps");
        // Read as 64 bits because the value is 4279312947, above the 2147483647 that a signed
        // 32-bit integer can hold.
        QCOMPARE(metadata.at("nightLightColor").get<qint64>(), 0xFF112233LL);
        // The volume has to stay a floating-point number in the JSON, even when its value is
        // whole.
        QVERIFY(metadata.at("lullabyVolume").is_number_float());
        QCOMPARE(metadata.at("lullabies").size(), size_t(appState.lullabies().size()));
    }

    // The allocation works and only the relay is dead, so this start ends as "Ready" although no
    // relay connection comes about.
    void renewalWithTheRelayUnreachable()
    {
        const QString deadRelay = QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort());
        CloudStandIn cloud;
        QVERIFY(cloud.start({ QStringLiteral("--public-ws"), deadRelay }));
        CameraInstallation installation(cloud.httpBase(), deadRelay);
        installation.setSettings({ .showTimeOverlay = false, .cloudStreaming = true });
        Camera camera(*installation.appState);
        QVERIFY(camera.start());
        QCOMPARE(camera.state.quality(), StreamScreenState::kReady);

        QSignalSpy snackBars(&camera.state, &StreamScreenState::snackBarRequested);
        QStringList labels;
        QObject::connect(&camera.state, &StreamScreenState::changed, [&] {
            if (labels.isEmpty() || labels.last() != camera.state.quality())
                labels.append(camera.state.quality());
        });
        // Called directly, because a resume leaves a carrier alone when the screen counts it as
        // working, as the resume test shows.
        QFuture<void> renewal = camera.state._restartCloudSignaling(installation.appState->monitorSettings());
        QVERIFY(settle(renewal));
        // The client reports the unreachable relay as an event; the renewal itself succeeds.
        QCOMPARE(labels, QStringList({ "Connecting", "Ready" }));
        // A snack bar would mean that the renewal was treated as failed.
        QVERIFY(snackBars.isEmpty());
        QVERIFY(camera.state.signalingClient());
        QVERIFY(camera.state.session()->routerHttp());
    }

    // The help request returns with each new screen until it has been answered with the box
    // ticked; the answer is kept in the app state, not in the screen.
    void streamHelpUntilTickedAndConfirmed()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
        installation.setSettings({ .cloudStreaming = false, .localNetworkStreaming = true });
        // The order matters: once the ticked answer is stored, later screens no longer ask. The
        // camera is built inside the loop, so the second round is a newly opened screen over the
        // same installation.
        for (const bool ticked : { false, true }) {
            Camera camera(*installation.appState);
            QSignalSpy help(&camera.state, &StreamScreenState::streamHelpRequested);
            QVERIFY(camera.start());
            // Waits for a new emission after the start has ended, so the request has to follow
            // startFinished and not precede it.
            QVERIFY(help.wait(kTestWaitBackstopMs));
            camera.state.answerStreamHelp(ticked);
            QCOMPARE(installation.appState->streamHelpSeen(), ticked);
        }
        Camera again(*installation.appState);
        QSignalSpy help(&again.state, &StreamScreenState::streamHelpRequested);
        QVERIFY(again.start());
        QTest::qWait(100);
        QVERIFY(help.isEmpty());
    }

    // The selected lullaby points to a file that is not there. The start must still bring up the
    // LAN server and discovery, and the failure must show up only as a posted event.
    void failedAutoPlayIsAnEventAndTheStartGoesOn()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
        AppState &appState = *installation.appState;
        // The directory is new and nothing is written to it, so the track's path is certain not to
        // exist.
        QTemporaryDir dir;
        appState.addLullaby(
            LullabyTrack(QStringLiteral("gone"), QStringLiteral("Gone"), dir.filePath("gone.mp3"), false));
        installation.setSettings(
            { .selectedLullabyId = QStringLiteral("gone"), .cloudStreaming = false, .localNetworkStreaming = true });
        installation.setAutoPlay(false, true);
        QVERIFY(allocateEarlier(cloud.httpBase(), appState));
        Camera camera(appState);
        QVERIFY(camera.start());
        QCOMPARE(camera.state.quality(), StreamScreenState::kLocalOnly);
        QVERIFY(camera.state.lanServerRunning());
        QVERIFY(camera.state.discoveryRunning());

        QList<EventLogEntry> events;
        // Fetches the activity on each call and returns the data of the first entry that has an
        // "error" key. The type alone would not do, since the start of the LAN server posts events
        // that carry no error.
        auto failure = [&]() -> std::optional<Json> {
            for (const EventLogEntry &entry : events = activityOf(cloud.httpBase(), appState)) {
                if (entry.data().contains("error"))
                    return entry.data();
            }
            return std::nullopt;
        };
        QTRY_VERIFY(failure().has_value());
        const Json data = *failure();
        QCOMPARE(keysOf(data), QStringList({ "sourceClientId", "command", "options", "error" }));
        QCOMPARE(textOf(data, "command"), "lullaby");
        QVERIFY(!textOf(data, "error").isEmpty());
    }

    // Back navigation must lead to a single entry into picture-in-picture, even when pressed
    // twice, and the normal layout must return when the platform offers no such window.
    void backEntersPictureInPictureOnceAndComesBack()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
        installation.setSettings({ .cloudStreaming = false, .localNetworkStreaming = true });
        Camera camera(*installation.appState);
        QVERIFY(camera.start());
        // Entries into picture-in-picture, counted on the change from the normal layout.
        int entries = 0;
        bool inPip = false;
        // The changed signal can fire several times during one stay, so only the step from off to
        // on counts: off, on, on, off makes one entry.
        QObject::connect(&camera.state, &StreamScreenState::changed, [&] {
            if (camera.state.pictureInPicture() && !inPip)
                ++entries;
            inPip = camera.state.pictureInPicture();
        });
        camera.state.handleBackNavigation();
        camera.state.handleBackNavigation(); // while the first entry runs: ignored
        // The entry runs on timers of its own; once it has ended (the platform refused it) nothing more starts.
        QTRY_VERIFY(entries >= 1 && !camera.state.pictureInPictureEntry().entering());
        QVERIFY(!camera.state.pictureInPictureEntry().waiting());
        QCOMPARE(entries, 1);
        // This desktop has no native picture-in-picture: the normal layout comes back, the screen stays open.
        QVERIFY(!camera.state.pictureInPicture());
        QVERIFY(camera.state.isOpen());

        // Going to the background with background audio off does nothing.
        installation.setSettings({ .backgroundAudio = false });
        Camera quiet(*installation.appState);
        QVERIFY(quiet.start());
        int quietEntries = 0;
        QObject::connect(&quiet.state, &StreamScreenState::changed, [&] {
            // No step is tracked here, unlike above: any change seen in picture-in-picture is
            // already a failure.
            if (quiet.state.pictureInPicture())
                ++quietEntries;
        });
        quiet.state.didChangeAppLifecycleState(AppLifecycleState::Hidden);
        // An entry starts at once or not at all.
        QVERIFY(!quiet.state.pictureInPictureEntry().entering());
        QCOMPARE(quietEntries, 0);
    }
};

// Runs the tests under a QCoreApplication, without a GUI; sockets and timers still have their
// event loop. The include below brings in the moc output, needed because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestStreamScreenState)
#include "tst_stream_screen_state.moc"
