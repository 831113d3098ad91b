/*
 * Runs a viewer screen's state against a loopback carrier and checks what goes out on the socket,
 * what the screen then shows and what remains after release. A test builds a ViewerInstallation
 * and a TestCarrier, saves a record made by camera(), opens the state from it and normally runs
 * connectScreen(). From then on the carrier plays the camera's side: it says messages, and records
 * frames, sockets and HTTP requests. Hooks have to be set before the connect sequence starts,
 * since it already calls some of them. Traffic arrives through the event loop, so results that
 * depend on it are polled for, while direct checks cover what must already hold.
 */
#include <QtTest>

#include "support/expected_client_metadata_keys.h"
#include "viewer_test_fixture.h"

namespace {

// Only the method and the two addresses vary between tests. The stream id and code are repeated as
// literals in registerFrame(), and the id is also part of the activity path expected there, so
// they have to change together.
StreamHistoryItem::Fields camera(const QString &method, const QString &serverWs, const QString &serverHttp)
{
    return { .name = "Nursery", .streamId = "stream-1", .code = "123456", .serverWs = serverWs,
        .serverHttp = serverHttp, .connectionMethod = method };
}

/// Opens the screen and connects it; true once the connect sequence has ended.
bool connectScreen(ViewerScreenState &state)
{
    // The spy has to exist before initState(), because the sequence may end before
    // handleFirstFrame() returns.
    QSignalSpy finished(&state, &ViewerScreenState::connectFinished);
    state.initState();
    state.handleFirstFrame();
    // QSignalSpy::wait() waits for a new emission, so a signal that has already come must be
    // looked for first; otherwise a sequence that ended at once would run into the time limit.
    return !finished.isEmpty() || finished.wait(kTestWaitBackstopMs);
}

} // namespace

/// The viewer screen's state against a signalling carrier of the test's own: the connect sequence per method, the
/// message dispatch, the status intake and the release, without media.
class TestViewerScreenState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows sit on both sides of the size limit: a shorter side of 259 marks the viewer as a
    // watch display, 260 does not. Both methods are listed to show that the limit does not depend
    // on the method.
    void registerFrame_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("shorterSide");
        QTest::addColumn<bool>("watch");
        QTest::newRow("local, 259") << "local" << 259.0 << true;
        QTest::newRow("local, 260") << "local" << 260.0 << false;
        QTest::newRow("cloud, 259") << "cloud" << 259.0 << true;
        QTest::newRow("cloud, 260") << "cloud" << 260.0 << false;
    }
    // Connects once per row and compares the first frame with the saved record, then checks which
    // HTTP requests follow for that method.
    void registerFrame()
    {
        QFETCH(QString, method);
        QFETCH(double, shorterSide);
        QFETCH(bool, watch);
        ViewerInstallation viewer;
        TestCarrier carrier;
        const StreamHistoryItem item = viewer.save(camera(method, carrier.wsUrl(), carrier.httpUrl()));
        auto state = viewer.open(item, QSizeF(shorterSide, 480));
        QVERIFY(connectScreen(*state));
        // The end of the connect sequence does not mean the carrier has already read the frame, so
        // its arrival is waited for separately.
        QTRY_VERIFY(!carrier.frames.empty());
        const Json &frame = carrier.frames.front();
        QCOMPARE(textOf(frame, "type"), "register");
        QCOMPARE(textOf(frame, "role"), "viewer");
        QCOMPARE(textOf(frame, "streamId"), "stream-1");
        QCOMPARE(textOf(frame, "code"), "123456");
        QCOMPARE(textOf(frame, "clientId"), state->viewerClientId());
        const Json &metadata = frame["metadata"];
        // The lists are compared in order, so the viewer's id has to follow the shared keys and
        // the watch flag has to come last. Without a watch the flag's key is absent, not false.
        QStringList expected = kWireKeys;
        expected.append("viewerClientId");
        if (watch)
            expected.append("watchDisplay");
        QCOMPARE(keysOf(metadata), expected);
        QCOMPARE(textOf(metadata, "viewerClientId"), state->viewerClientId());
        QCOMPARE(textOf(metadata, "clientRole"), "viewer");
        if (watch)
            QCOMPARE(metadata["watchDisplay"], true);
        // The connect step ends with the activity log of the camera's server (a LAN camera's still frames are
        // polled beside it).
        auto askedFor = [&](const char *path) {
            // Looks through all requests so far instead of the latest one, because the still-frame
            // requests can come before or after the activity request.
            return std::any_of(carrier.server.requests().cbegin(), carrier.server.requests().cend(),
                [path](const LoopbackHttpServer::Request &request) { return request.path == QLatin1String(path); });
        };
        // This wait also gives the cloud case its meaning: the absence of a still-frame request is
        // checked only after the activity request has arrived.
        QTRY_VERIFY(askedFor("/api/streams/stream-1/events"));
        if (method == "local")
            QTRY_VERIFY(askedFor("/api/fallback-frame"));
        else
            QVERIFY(!askedFor("/api/fallback-frame"));
    }

    // Sends one message after another over a single connection and follows the status text, so
    // each row starts from the text the row before it left.
    void messagesSetTheConnectingText()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        auto state = viewer.open(viewer.save(camera("cloud", carrier.wsUrl(), carrier.httpUrl())));
        QCOMPARE(state->statusMessage(), "Connecting");
        QCOMPARE(state->connectionStatus(), "Unknown");
        QVERIFY(connectScreen(*state));
        // Counts across the whole table, which holds three stop messages: two "stream-stopped" and
        // one "source-left".
        QSignalSpy dialogs(state.get(), &ViewerScreenState::streamStoppedDialogRequested);

        // One message and the text the screen must show after it, which may be the text it already
        // showed.
        struct Step
        {
            Json message;
            QString statusMessage;
        };
        const QString stopped = english("streamStopped");
        // Order matters. An error with its own message shows that message, one without shows
        // "Error", and "closed" and the unknown type leave that text standing. Where a row repeats
        // the text before it the comparison holds at once, so the next row with a different text
        // does the waiting.
        const std::vector<Step> steps {
            { { { "type", "registered" } }, english("waitingForCamera") },
            { { { "type", "viewer-approval-pending" } }, english("viewerApprovalPending") },
            { { { "type", "error" }, { "message", "stream busy" } }, "stream busy" },
            { { { "type", "error" } }, "Error" },
            { { { "type", "closed" } }, "Error" },
            { { { "type", "something-new" } }, "Error" },
            { { { "type", "stream-stopped" } }, stopped },
            { { { "type", "source-left" } }, stopped },
            { { { "type", "stream-stopped" } }, stopped },
            // Wrong types fail only their own step.
            { { { "type", "offer" }, { "from", 7 }, { "description", { { "sdp", "v=0" } } } }, stopped },
            { { { "type", "candidate" }, { "candidate", "text" } }, stopped },
            // Everything before it has been handled once this one shows.
            { { { "type", "registered" } }, english("waitingForCamera") },
        };
        for (const Step &step : steps) {
            carrier.say(step.message);
            QTRY_COMPARE(state->statusMessage(), step.statusMessage);
        }
        // The connection label is kept apart from the status text: the last "registered" changed
        // the text back to waiting, yet the label still says stopped.
        QCOMPARE(state->connectionStatus(), stopped);
        // A stop shows its dialog once per screen, a camera that left never.
        QTRY_COMPARE(dialogs.size(), 1);
        // The signal carries the title first and the body second.
        QCOMPARE(dialogs.first().at(0).toString(), stopped);
        QCOMPARE(dialogs.first().at(1).toString(), english("streamStoppedBody"));
        // A stopped stream keeps the signalling open, which is why the "registered" after it could
        // still be received. A rejection closes it.
        QVERIFY(state->signalingClient() && !state->signalingClient()->isClosed());
    }

    // A rejection ends the session from the viewer's side: the text is set, the client closes,
    // "leave" goes out and the connection drops.
    void rejectedViewerHearsNothingMore()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        auto state = viewer.open(viewer.save(camera("local", carrier.wsUrl(), carrier.httpUrl())));
        QVERIFY(connectScreen(*state));
        carrier.say({ { "type", "viewer-rejected" } });
        QTRY_COMPARE(state->statusMessage(), english("viewerRejected"));
        // Checked without waiting, since the client has to count as closed by the time the
        // rejection text can be seen.
        QVERIFY(state->signalingClient()->isClosed());
        QTRY_VERIFY(carrier.types().contains("leave"));
        // The last frame is compared only after the connection is gone, when no further frame can
        // follow "leave".
        QTRY_VERIFY(!carrier.connected());
        QCOMPARE(carrier.types().last(), "leave");
        // The disconnect that follows must not replace the rejection with a connection error.
        QCOMPARE(state->statusMessage(), english("viewerRejected"));
    }

    /// Leaving while talking says so before "leave"; hiding the window without video keeps the layout.
    void leavingWhileTalking()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        auto state = viewer.open(viewer.save(camera("cloud", carrier.wsUrl(), carrier.httpUrl())));
        QVERIFY(connectScreen(*state));
        QSignalSpy dismissed(state.get(), &ViewerScreenState::routesAboveViewerDismissRequested);
        // With no video there is nothing to move into a small window, so hiding and showing must
        // neither dismiss routes nor start picture in picture.
        state->windowShownChanged(false);
        state->windowShownChanged(true);
        QCOMPARE(dismissed.size(), 0);
        QVERIFY(!state->enteringPictureInPicture() && !state->inPictureInPicture());

        // Set directly, so dispose() finds a talk to end without a microphone being opened.
        state->_talking = true;
        state->dispose();
        // The complete list of frames is compared next, so all of them must have arrived; the
        // dropped connection marks that point.
        QTRY_VERIFY(!carrier.connected());
        QCOMPARE(carrier.types(), QStringList({ "register", "talk-state", "leave" }));
        // Frame 1 is the "talk-state" that ends the talk and frame 2 is the "leave", which names
        // the viewer by its own id.
        QCOMPARE(carrier.frames[1]["active"], false);
        QCOMPARE(textOf(carrier.frames[2], "from"), state->viewerClientId());
    }

    // An empty socket address must not stop the connect sequence: the error is shown, still-frame
    // polling starts and the HTTP requests are made.
    void unusableAddressShowsTheSocketError()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        int polls = 0;
        // Only the socket address is empty. The HTTP address works, so the later steps can be seen
        // at the carrier's server.
        auto state = viewer.open(viewer.save(camera("local", "", carrier.httpUrl())));
        state->setHooks({ .startFallbackFramePolling = [&] { ++polls; } });
        QVERIFY(connectScreen(*state));
        // Only the prefix is compared, which keeps the test independent of the error detail behind
        // it.
        QVERIFY(state->statusMessage().startsWith("WebSocket connection failed: "));
        // The rest of the connect step still ran.
        QCOMPARE(polls, 1);
        QTRY_VERIFY(!carrier.server.requests().isEmpty());
    }

    // The second column is the page expected to open. An empty one means the address was refused,
    // and customCamera() derives the failure texts from that.
    void customCamera_data()
    {
        QTest::addColumn<QString>("serverHttp");
        QTest::addColumn<QString>("page");
        QTest::newRow("playback page") << "https://media.example/play/stream-1" << "https://media.example/play/stream-1";
        QTest::newRow("no scheme") << "nourl" << "";
        QTest::newRow("not a web page") << "file://host/etc/passwd" << "";
    }
    // A custom camera is only a page to show, so connecting makes no signalling client, whether or
    // not the address is usable.
    void customCamera()
    {
        QFETCH(QString, serverHttp);
        QFETCH(QString, page);
        ViewerInstallation viewer;
        TestCarrier carrier;
        // The socket address is a working one on purpose: a connection made by mistake would show
        // up in the carrier's sockets.
        StreamHistoryItem::Fields fields = camera("custom", carrier.wsUrl(), serverHttp);
        auto state = viewer.open(viewer.save(fields));
        QVERIFY(connectScreen(*state));
        QVERIFY(!state->signalingClient());
        QCOMPARE(state->playbackPageUrl().toString(), page);
        QCOMPARE(state->statusMessage(), page.isEmpty() ? english("invalidPairingCode") : QStringLiteral("Connecting"));
        QCOMPARE(state->connectionStatus(), page.isEmpty() ? QStringLiteral("Failed") : QStringLiteral("Unknown"));
        // Gives dispose() a talk to end, so the missing "talk-state" is a result of the method and
        // not of an idle microphone.
        state->_talking = true;
        state->dispose();
        // Neither the carrier nor the camera's server ever heard of it: no register, no "leave", no "talk-state".
        QVERIFY(carrier.sockets.empty());
        QVERIFY(carrier.server.requests().isEmpty());
    }

    /// Statuses over the carrier: the edge cases of the intake, JSON nulls and a status that ends at a mistyped key.
    void statusIntake()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        auto state = viewer.open(viewer.save(camera("local", carrier.wsUrl(), carrier.httpUrl())));
        // The counters are filled by hooks and tell a status that was read to its end from one
        // that broke off, since only the former reaches them.
        int alertEvaluations = 0;
        int telemetry = 0;
        QStringList errors;
        state->setHooks({ .publishAlertTelemetry = [&] { ++telemetry; },
            .evaluateViewerAlerts = [&] { ++alertEvaluations; } });
        // Text and link are joined into one string, so a single comparison covers both; a refused
        // link leaves the bar at the end, as in "again|".
        connect(state.get(), &ViewerScreenState::videoErrorSnackBarRequested,
            [&](const QString &text, const QUrl &link) { errors.append(text + u'|' + link.toString()); });
        QVERIFY(connectScreen(*state));

        // Sends a status and succeeds only if it led to exactly one alert evaluation. With a count
        // of 1 before, it must be 2 afterwards; none within the time limit, or two, gives false.
        auto send = [&](const char *status) {
            const int before = alertEvaluations;
            carrier.say(Json::parse(status));
            // Once per status: the screen also changes for other reasons, so the evaluation is what is waited for.
            return QTest::qWaitFor([&] { return alertEvaluations > before; }, kTestWaitBackstopMs)
                && alertEvaluations == before + 1;
        };
        // Nulls count as no value and do not break the intake. The null "lightOn" does not cancel
        // "screenLightOn", so the night light is on, and the null selection ends up as the list's
        // one lullaby, "calm".
        const char *status1 = R"({"type":"status","batteryPercent":40,"soundLevel":0.2,"viewers":2,"quality":"Good",
            "activeYoutubeVideoId":null,"activeYoutubeUrl":null,"activeYoutubeErrorMessage":null,"selfieMode":null,
            "streamTimeMillis":null,"lightOn":null,"screenLightOn":true,
            "lullabies":[{"id":"calm","name":"Calm"}],"selectedLullabyId":null})";
        QVERIFY(send(status1));
        // Held by reference for the rest of the test: the checks after later statuses read through
        // it, so the state has to update this same record.
        const CameraStatusRecord &status = state->cameraStatus();
        QCOMPARE(status.batteryPercent, std::optional(40));
        QCOMPARE(status.viewerCount, std::optional(2));
        QCOMPARE(status.activeYoutubeVideoId, std::nullopt);
        QVERIFY(!status.selfieMode);
        QVERIFY(status.nightLightActive);
        QCOMPARE(status.streamTimeMillis, std::nullopt);
        QCOMPARE(state->_currentStreamTime(), std::nullopt);
        QCOMPARE(state->connectionStatus(), "Good");
        QCOMPARE(state->lullabies().selectedLullabyId, "calm");
        QCOMPARE(state->connection().samples().size(), 1);

        // A double battery ends the status there: the keys before it are taken, nothing after, no rebuild, no
        // alert evaluation.
        {
            // Limited to this block, so it counts only the changes this status causes.
            QSignalSpy changed(state.get(), &ViewerScreenState::changed);
            const char *mistyped = R"({"type":"status","quality":"Weak","streamTimeMillis":1700000000000,
                "batteryPercent":55.5,"soundLevel":0.9,"viewers":5})";
            carrier.say(Json::parse(mistyped));
            // Waits on the quality label because send() cannot be used here: this status never
            // reaches the alert evaluation that send() waits for.
            QTRY_COMPARE(state->connectionStatus(), "Weak");
            QCOMPARE(status.streamTimeMillis, std::optional<qint64>(1700000000000));
            QCOMPARE(status.batteryPercent, std::optional(40));
            QCOMPARE(status.soundLevel, 0.2);
            QCOMPARE(status.viewerCount, std::optional(2));
            QCOMPARE(changed.size(), 0);
            QCOMPARE(alertEvaluations, 1);
            // The quality was read before the break, so even this status adds a connection sample.
            QCOMPARE(state->connection().samples().size(), 2);
        }
        QVERIFY(state->_currentStreamTime().has_value());

        // The next one is read normally: no battery removes it, no viewers keeps the count, clamps apply.
        state->_fallbackFrame = QByteArray("png");
        // With a still frame present, the quality "Connecting" shows as "Live preview". The levels
        // are pulled into range: sound 1.7 becomes 1.0, sound threshold 0.01 becomes 0.05 and
        // motion threshold 3 becomes 1.0.
        const char *status2 = R"({"type":"status","quality":"Connecting","soundLevel":1.7,"soundThreshold":0.01,
            "motionThreshold":3,"activeYoutubeErrorMessage":"blocked","activeYoutubeUrl":"https://video.example/w?v=1"})";
        QVERIFY(send(status2));
        QCOMPARE(state->connectionStatus(), "Live preview");
        QCOMPARE(status.batteryPercent, std::nullopt);
        QCOMPARE(status.viewerCount, std::optional(2));
        QCOMPARE(status.soundLevel, 1.0);
        QCOMPARE(status.soundThreshold, 0.05);
        QCOMPARE(status.motionThreshold, 1.0);
        // The light was on after the first status; a status that carries no light key turns it
        // off.
        QVERIFY(!status.nightLightActive);
        // Three statuses have arrived, but the mistyped one published no telemetry.
        QCOMPARE(telemetry, 2);
        QTRY_COMPARE(errors, QStringList { "blocked|https://video.example/w?v=1" });
        // A link that is no web address gives no action.
        const char *status3 = R"({"type":"status","activeYoutubeErrorMessage":"again","activeYoutubeUrl":"file:///etc/passwd"})";
        QVERIFY(send(status3));
        QTRY_COMPARE(errors.size(), 2);
        QCOMPARE(errors.last(), "again|");
        // The same address is also refused when it is opened directly, so the rule does not rest
        // on the message alone.
        QVERIFY(!state->openVideoLink(QUrl(QStringLiteral("file:///etc/passwd"))));
        // The third status carries no quality, and the label moves on from "Live preview" to
        // "Live".
        QCOMPARE(state->connectionStatus(), "Live");
    }

    /// Closing while the connect sequence waits: nothing it made is left, nothing arrives later.
    void closingDuringConnect_data()
    {
        // Each row names the step at which the sequence is held when the screen closes.
        QTest::addColumn<QString>("wait");
        QTest::newRow("direct binding") << "binding";
        QTest::newRow("socket opening") << "socket";
        QTest::newRow("activity fetch") << "activity";
    }
    void closingDuringConnect()
    {
        QFETCH(QString, wait);
        ViewerInstallation viewer;
        TestCarrier carrier;
        SilentServer silent;
        // Only the address of the step under test points to the silent server, so the steps before
        // it complete normally. The binding row needs neither, as its step is held by the hook.
        const QString serverWs = wait == "socket" ? silent.url("ws") : carrier.wsUrl();
        const QString serverHttp = wait == "activity" ? silent.url("http") : carrier.httpUrl();
        auto state = viewer.open(viewer.save(camera(wait == "binding" ? "direct" : "local", serverWs, serverHttp)));
        // Keeps the callback that would let the sequence go on, so the test can call it after the
        // close.
        std::function<void()> bound;
        int polls = 0;
        state->setHooks({ .bindDirectViewerNetwork = [&](std::function<void()> done) { bound = std::move(done); },
            .startFallbackFramePolling = [&] { ++polls; } });
        QSignalSpy finished(state.get(), &ViewerScreenState::connectFinished);
        state->initState();
        state->handleFirstFrame();
        // The binding hook is called directly from the start of the sequence and can be checked at
        // once. The other two steps need the event loop before their connection shows.
        if (wait == "binding")
            QVERIFY(bound);
        else if (wait == "socket")
            QTRY_COMPARE(silent.openConnections(), 1);
        else
            QTRY_COMPARE(silent.openConnections(), 1); // the activity request is under way

        // The release has to be complete when dispose() returns: client, timers and peers are
        // checked without letting events run.
        state->dispose();
        QVERIFY(!state->signalingClient());
        QVERIFY(!state->anyTimerActive());
        QCOMPARE(state->peers().livePeerCount(), 0);
        // Created after the close, so it records only changes that come too late; the spy for the
        // end of the sequence has been listening since before the start.
        QSignalSpy changed(state.get(), &ViewerScreenState::changed);
        if (bound)
            bound(); // the binding answers after the close
        if (wait == "socket")
            QTRY_COMPARE(silent.openConnections(), 0); // the half-open socket was let go
        // This is the one row whose socket had opened, so it is the one with a "leave" to send.
        // Its pending request is then broken off to show that a late failure has no effect.
        if (wait == "activity") {
            QTRY_VERIFY(carrier.types().contains("leave"));
            QCOMPARE(carrier.types().last(), "leave");
            QTRY_VERIFY(!carrier.connected());
            for (QTcpSocket *socket : silent.accepted)
                socket->close(); // the request ends without an answer
        }
        // Polling starts once the socket step is over and does not wait for the activity answer,
        // so one start is expected in that row and none in the two held earlier.
        QCOMPARE(polls, wait == "activity" ? 1 : 0);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(changed.size(), 0);
        // Compares two truth values: the carrier has seen a socket in the activity row and in
        // neither of the others.
        QVERIFY(carrier.sockets.empty() == (wait != "activity"));
    }
};

// The test class is declared in this source file, so its generated moc code has to be included
// below the class.
QTEST_MAIN(TestViewerScreenState)
#include "tst_viewer_screen_state.moc"
