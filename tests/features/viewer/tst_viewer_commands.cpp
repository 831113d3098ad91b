/*
 * Sends commands through an open ViewerScreenState and checks the two ways they leave it: a
 * "monitor-command" frame on the signalling socket and a posted "monitor_command" event. The first
 * test reads the effect from the camera's reported status and the server's activity log. The other
 * two use a TestCarrier, which keeps raw frames and requests, so they can check exact keys or that
 * nothing was sent. In those two, initState() and then handleFirstFrame() run before any command.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include "features/viewer/session/monitor_command_sender.h"
#include "viewer_media_fixture.h"

namespace {

/// The "monitor_command" events of the camera's stream in a server's activity log, newest first.
QList<Json> commandEvents(const QString &httpBase, const AppState &camera)
{
    QList<Json> events;
    for (const EventLogEntry &entry : activityOf(httpBase, camera)) {
        if (entry.type() == QLatin1String("monitor_command"))
            events.append(entry.data());
    }
    return events;
}

// The first match wins, so with the newest-first list from commandEvents() this is the latest
// event of that command. An empty optional means none was logged yet, which lets a caller poll on
// the result.
std::optional<Json> eventFor(const QList<Json> &events, const char *command)
{
    for (const Json &event : events) {
        // An event without a "command" key reads as "" and is passed over.
        if (event.value("command", "") == command)
            return event;
    }
    return std::nullopt;
}

// Serves both as the options sent and as the value expected back from the log, so a change here
// moves both sides of that comparison.
Json whiteNoiseOptions()
{
    Json options = Json::object();
    options["volume"] = 0.4;
    options["forcePlay"] = true;
    return options;
}

/// The frames of `type` a carrier received.
std::vector<Json> framesOfType(const TestCarrier &carrier, const char *type)
{
    std::vector<Json> found;
    for (const Json &frame : carrier.frames) {
        if (frame.value("type", "") == type)
            found.push_back(frame);
    }
    return found;
}

// Counts only POST requests, so anything the viewer fetches from the same server does not disturb
// the checks for exactly one logged event.
QList<LoopbackHttpServer::Request> posts(const LoopbackHttpServer &server)
{
    QList<LoopbackHttpServer::Request> found;
    for (const LoopbackHttpServer::Request &request : server.requests()) {
        if (request.method == QHttpServerRequest::Method::Post)
            found.append(request);
    }
    return found;
}

} // namespace

/// The viewer's commands: against the real camera station over its LAN server and over the cloud stand-in (the
/// camera plays what it is told and the event lands in the server's log), the exact forms on a test carrier, and
/// a custom server's camera, which receives nothing.
class TestViewerCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the slot of the same name without "_data" once for each row, so LAN and cloud
    // pass through the same checks.
    void commandsReachTheCameraAndTheLog_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::newRow("LAN") << false;
        QTest::newRow("cloud") << true;
    }
    void commandsReachTheCameraAndTheLog()
    {
        QFETCH(bool, cloud);
        CloudStandIn standIn;
        std::unique_ptr<ViewerInstallation> viewer;
        std::unique_ptr<LanCamera> lanCamera;
        std::unique_ptr<CloudCamera> cloudCamera;
        StreamHistoryItem::Fields fields { .name = "Nursery" };
        // Borrowed from whichever camera the row creates; that camera stays alive until the end of
        // the test.
        const AppState *cameraApp = nullptr;
        if (cloud) {
            QVERIFY(standIn.start());
            viewer = std::make_unique<ViewerInstallation>(standIn.httpBase(), standIn.relayUrl());
            cloudCamera = std::make_unique<CloudCamera>(standIn);
            QVERIFY(cloudCamera->start());
            cameraApp = &cloudCamera->appState();
            fields.serverWs = standIn.relayUrl();
            fields.serverHttp = standIn.httpBase();
            fields.connectionMethod = "cloud";
        } else {
            viewer = std::make_unique<ViewerInstallation>();
            lanCamera = std::make_unique<LanCamera>();
            QVERIFY(lanCamera->start(false));
            cameraApp = lanCamera->installation.appState.get();
            fields.serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(lanCamera->port);
            fields.serverHttp = QStringLiteral("http://127.0.0.1:%1").arg(lanCamera->port);
            fields.connectionMethod = "local";
        }
        fields.streamId = cameraApp->sourceStreamId();
        fields.code = cameraApp->sourcePairingCode();
        auto state = viewer->open(viewer->save(fields));
        PeerCensus census;
        QSignalSpy answered(state.get(), &ViewerScreenState::offerAnswered);
        openViewer(*state, census);
        // wait() returns true only for a signal emitted after it is called, so the answer has to
        // arrive once openViewer() has returned.
        QVERIFY(answered.wait(kTestWaitBackstopMs));
        // Media flows: the camera has taken the viewer's answer, so it takes its commands.
        QTRY_VERIFY(framesOf(*state) > 5);
        // Establishes the starting point, so that the change to playing below can be put down to
        // the command.
        QVERIFY(!state->cameraStatus().whiteNoisePlaying);

        state->_sendMonitorCommand(QStringLiteral("white_noise"), whiteNoiseOptions());
        QTRY_VERIFY(state->cameraStatus().whiteNoisePlaying);
        state->_sendMonitorCommand(QStringLiteral("night_light_off"));

        QList<Json> events;
        // The comma expression fetches the log anew on each try and tests its last operand. When
        // it passes, events holds that same fetch, which the checks below read without asking the
        // server again.
        QTRY_VERIFY((events = commandEvents(fields.serverHttp, *cameraApp), eventFor(events, "night_light_off")));
        const Json whiteNoise = eventFor(events, "white_noise").value_or(Json());
        // The list comparison covers order as well as names. It also comes before the const lookup
        // of "options", which requires the key to exist.
        QCOMPARE(keysOf(whiteNoise), QStringList({ "command", "options", "viewerClientId" }));
        QCOMPARE(whiteNoise["options"], whiteNoiseOptions());
        QCOMPARE(textOf(whiteNoise, "viewerClientId"), state->viewerClientId());
        // Dereferenced without a check because the wait above ended only once this event was
        // present.
        const Json lightOff = *eventFor(events, "night_light_off");
        QCOMPARE(keysOf(lightOff), QStringList({ "command", "viewerClientId" }));

        // Stopping is the same "white_noise" command with stop set to true, not a command of its
        // own.
        state->_sendMonitorCommand(QStringLiteral("white_noise"), Json { { "volume", 0.4 }, { "stop", true } });
        QTRY_VERIFY(!state->cameraStatus().whiteNoisePlaying);
        state->dispose();
    }

    void exactFormsAndNoClientYet()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        auto state = viewer.open(viewer.save({ .name = "Nursery", .streamId = "s-1", .code = "123456",
            .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl(), .connectionMethod = "local" }));
        state->initState();
        state->handleFirstFrame();
        // The registration shows that the socket is up, so the command that follows has a client
        // to leave by.
        QTRY_VERIFY(!framesOfType(carrier, "register").empty());

        state->_sendMonitorCommand(QStringLiteral("stop_video"));
        QTRY_COMPARE(framesOfType(carrier, "monitor-command").size(), size_t(1));
        // Copied, because the vector returned by framesOfType() is gone at the end of the
        // statement.
        const Json message = framesOfType(carrier, "monitor-command").front();
        // A command without options has no "options" key at all. The frame names its sender
        // "from", while the posted event uses "viewerClientId".
        QCOMPARE(keysOf(message), QStringList({ "type", "command", "from" }));
        QCOMPARE(textOf(message, "command"), QStringLiteral("stop_video"));
        QTRY_COMPARE(posts(carrier.server).size(), 1);
        const LoopbackHttpServer::Request post = posts(carrier.server).first();
        // The stream id goes into the path and the pairing code into the query: "s-1" and "123456"
        // give /api/streams/s-1/events with code=123456.
        QCOMPARE(post.path, QStringLiteral("/api/streams/s-1/events"));
        QCOMPARE(post.query.queryItemValue("code"), QStringLiteral("123456"));
        const Json body = Json::parse(post.body.toStdString());
        QCOMPARE(keysOf(body), QStringList({ "type", "data" }));
        QCOMPARE(textOf(body, "type"), QStringLiteral("monitor_command"));
        QCOMPARE(keysOf(body["data"]), QStringList({ "command", "viewerClientId" }));
        QCOMPARE(textOf(body["data"], "viewerClientId"), state->viewerClientId());
        state->dispose();

        // A direct camera whose network is still being bound has no signalling client: the event is logged all
        // the same.
        TestCarrier binding;
        auto direct = viewer.open(viewer.save({ .name = "Hotspot", .streamId = "s-2", .code = "654321",
            .serverWs = binding.wsUrl(), .serverHttp = binding.httpUrl(), .connectionMethod = "direct" }));
        // The hook drops the callback it is given, so binding never completes. It has to be set
        // before initState() for the screen to stay without a client.
        direct->setHooks({ .bindDirectViewerNetwork = [](std::function<void()>) {} });
        direct->initState();
        direct->handleFirstFrame();
        QVERIFY(!direct->signalingClient());
        direct->_sendMonitorCommand(QStringLiteral("switch_camera"));
        QTRY_COMPARE(posts(binding.server).size(), 1);
        QCOMPARE(keysOf(Json::parse(posts(binding.server).first().body.toStdString())["data"]),
            QStringList({ "command", "viewerClientId" }));
        QVERIFY(binding.sockets.empty());
    }

    void aCustomCameraTakesNoCommand()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        auto state = viewer.open(viewer.save({ .name = "Studio", .streamId = "s-3", .code = "111111",
            .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl(), .connectionMethod = "custom" }));
        QSignalSpy dialogs(state.get(), &ViewerScreenState::customMediaOnlyDialogRequested);
        QSignalSpy requested(state.get(), &ViewerScreenState::controlRequested);
        state->initState();
        state->handleFirstFrame();
        QCOMPARE(state->pictureContent(), ViewerScreenState::PictureContent::WebPage);
        QCOMPARE(state->controls()->count(), 17);

        state->activateControl(QStringLiteral("talk"));
        state->activateControl(QStringLiteral("pictureInPicture"));
        state->activateControl(QString::fromLatin1(ViewerControls::kCustomInfo));
        state->_sendMonitorCommand(QStringLiteral("white_noise"), whiteNoiseOptions());
        // Three controls and one direct command make four dialogs, in the order of the calls.
        // Argument 0 is the title and argument 1 the message.
        QCOMPARE(dialogs.size(), 4);
        QCOMPARE(dialogs.at(0).at(0).toString(), english("talk"));
        QCOMPARE(dialogs.at(1).at(0).toString(), QStringLiteral("PiP"));
        QCOMPARE(dialogs.at(2).at(0).toString(), english("customStreamingServer"));
        QCOMPARE(dialogs.at(3).at(0).toString(), english("customStreamingServer"));
        QCOMPARE(dialogs.at(3).at(1).toString(), english("customStreamingMediaOnlyDisabled"));
        QVERIFY(requested.isEmpty());
        // Sharing and the watch hand-off still act.
        state->activateControl(QStringLiteral("share"));
        state->activateControl(QStringLiteral("openOnWatch"));
        QCOMPARE(requested.size(), 2);
        QCOMPARE(dialogs.size(), 4);

        // Neither carrier nor server heard anything: a request of our own is the first and only one.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> probe(network.get(QNetworkRequest(QUrl(carrier.httpUrl() + "/probe"))));
        // Had a command been posted earlier, the count would pass one or the first path would not
        // be /probe.
        QTRY_COMPARE(carrier.server.requests().size(), 1);
        QCOMPARE(carrier.server.requests().first().path, QStringLiteral("/probe"));
        QVERIFY(carrier.sockets.empty());
        state->dispose();
    }
};

QTEST_MAIN(TestViewerCommands)
#include "tst_viewer_commands.moc"
