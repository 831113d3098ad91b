/*
 * Drives the pairing flows against HTTP servers on loopback addresses, with no GUI. Apart from the
 * test of LoadingHandle alone, a test starts a flow through _flows, plays the user by answering
 * the question objects that _seen collects, then checks what the user would meet (dialogs,
 * messages, viewers), the saved history and the requests the servers got. Questions are there as
 * soon as the call that raises them returns; whatever follows a network answer needs a QTRY_
 * macro, which keeps the event loop running.
 */
#include <QtTest>

#include "features/streaming/camera_test_fixture.h"
#include "pairing_flow_fixture.h"

namespace {

using Kind = PairingQuestion::Kind;

// A route server: the route of kPairingStream with the given route object, to a lookup that carries kPairingCode.
void answerRoute(LoopbackHttpServer &server, Json route)
{
    // The route is captured by value because the handler runs later, from the event loop, when
    // this function has returned.
    server.setHandler([route](const QHttpServerRequest &request) {
        // Path and code must both match: a flow that looked up another stream or left out the code
        // gets 404, so a test that ends with "Camera added" also proves the lookup was well
        // formed.
        if (request.url().path() != QStringLiteral("/api/streams/%1/route").arg(kPairingStream)
            || QUrlQuery(request.url()).queryItemValue("code") != kPairingCode)
            return jsonResponse({ { "ok", false } }, QHttpServerResponder::StatusCode::NotFound);
        return jsonResponse({ { "ok", true }, { "route", route } });
    });
}

// Builds the JSON text of a pairing; methods has to be a JSON array, whose order is the order in
// which the routes are offered.
QString payloadWithRoutes(const Json &methods)
{
    Json payload { { "type", "tavrin_stream" }, { "streamId", kPairingStream.toStdString() },
        { "code", kPairingCode.toStdString() }, { "deviceName", "Nursery tablet" }, { "connectionMethods", methods } };
    return QString::fromStdString(payload.dump());
}

QString cloudPayload(const QString &serverHttp)
{
    return payloadWithRoutes(Json::array({ Json { { "method", "cloud" }, { "serverHttp", serverHttp.toStdString() },
        { "serverWs", "ws://127.0.0.1:9/ws" } } }));
}

} // namespace

class TestPairingFlows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void routeChoiceLeadsToEachBranch();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once per
    // row, with init and cleanup around each row.
    void customLinksMustBeWebPages_data();
    void customLinksMustBeWebPages();
    void lookupSavesTheRouteAnswer();
    void failedLookupsSaveNothing_data();
    void failedLookupsSaveNothing();
    void aStoreThatRefusesTheCameraIsNotReportedAsAdded();
    void cancelDuringALookupDropsItsResult();
    void connectingDialogCloseAndCancel();
    void candidatesAreAskedInOrder();
    void aSilentCandidateCostsItsDeadline();
    void cancelOnTheFirstCandidateSendsNothingMore();
    void oversizeAnswersCountAsNone();
    void redirectedAnswersPairNothing_data();
    void redirectedAnswersPairNothing();
    void addSheetRoads();
    void manualRoad();
    void flowsEndSilentlyWhenTheHomeGoes();

private:
    // Declared in the order of dependence: the app is given the server's addresses, the flows work
    // on the app's state and the watcher observes the flows.
    std::unique_ptr<LoopbackHttpServer> _server;
    std::unique_ptr<CameraInstallation> _app;
    std::unique_ptr<PairingFlows> _flows;
    std::unique_ptr<FlowWatcher> _seen;
};

// Gives each test and each data row an empty history, no recorded requests and no questions seen.
// The server has to be started first, since its addresses go into the app's configuration.
void TestPairingFlows::init()
{
    _server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(_server->start());
    _app = std::make_unique<CameraInstallation>(_server->httpUrl().toString(), _server->wsUrl("/ws").toString());
    _flows = std::make_unique<PairingFlows>(*_app->appState);
    _seen = std::make_unique<FlowWatcher>(*_flows);
}

// Tears down users before what they use: the flows were built on the state inside _app, so _app
// goes after them. Resetting a pointer that a test has already emptied does nothing.
void TestPairingFlows::cleanup()
{
    _seen.reset();
    _flows.reset();
    _app.reset();
    _server.reset();
}

// Offers the same three routes three times, dismissing the choice, then picking custom, then
// direct, and closes with a single-route payload. The counts add up over the steps because the
// watcher is not reset between them.
void TestPairingFlows::routeChoiceLeadsToEachBranch()
{
    const QString payload = payloadWithRoutes(Json::array({
        Json { { "method", "cloud" }, { "serverHttp", _server->httpUrl().toString().toStdString() },
            { "serverWs", "ws://127.0.0.1:9/ws" } },
        Json { { "method", "custom" }, { "label", "Home media box" }, { "web", "https://media.example.test/play/1" } },
        Json { { "method", "direct" }, { "label", "Direct" }, { "serverHttp", "http://192.168.43.1:8787" },
            { "serverWs", "ws://192.168.43.1:8787/ws" } },
    }));

    // The choice lists the routes in payload order; dismissing it ends the flow.
    _flows->connectFromPayload(payload);
    QVERIFY(_seen->lastIs(Kind::RouteChoice));
    const QVariantList options = _seen->last()->options();
    QCOMPARE(options.size(), 3);
    QCOMPARE(options[0].toMap()["icon"].toString(), "cloud_done");
    // Without a label the title falls back to the method's name; the custom entry below brings its
    // own.
    QCOMPARE(options[0].toMap()["title"].toString(), "cloud");
    QCOMPARE(options[0].toMap()["subtitle"].toString(), _server->httpUrl().toString());
    QCOMPARE(options[1].toMap()["icon"].toString(), "dns");
    QCOMPARE(options[1].toMap()["title"].toString(), "Home media box");
    QCOMPARE(options[2].toMap()["icon"].toString(), "wifi_tethering");
    _seen->last()->dismiss();
    QCOMPARE(_seen->questions.size(), 1);

    // Custom: a confirmation naming the page, then the camera without any lookup or "added" message.
    _flows->connectFromPayload(payload);
    // The index counts in payload order, so 1 is the custom route.
    _seen->last()->choose(1);
    QVERIFY(_seen->lastIs(Kind::CustomServer));
    QCOMPARE(_seen->last()->title(), "Home media box");
    QVERIFY(_seen->last()->text().endsWith("\n\nhttps://media.example.test/play/1"));
    _seen->last()->confirm(true);
    QCOMPARE(_seen->viewers.size(), 1);
    const StreamHistoryItem custom = _seen->viewers.first();
    QCOMPARE(custom.connectionMethod(), "custom");
    QCOMPARE(custom.serverHttp(), "https://media.example.test/play/1");
    // A custom camera is a web page and has no signalling address; the page itself is kept in
    // serverHttp.
    QCOMPARE(custom.serverWs(), QString());
    QCOMPARE(custom.name(), "Home media box");
    QCOMPARE(custom.deviceName(), std::optional<QString>("Nursery tablet"));
    QCOMPARE(_app->appState->history().first(), custom);
    QVERIFY(_seen->loadings.isEmpty());
    QVERIFY(_seen->snacks.isEmpty());
    QVERIFY(_server->requests().isEmpty());

    // Direct: the explanation, whose button leads to the typed address; that pairing itself is never saved.
    _flows->connectFromPayload(payload);
    _seen->last()->choose(2);
    QVERIFY(_seen->lastIs(Kind::DirectRoute));
    _seen->last()->confirm(true);
    QVERIFY(_seen->lastIs(Kind::LocalAddress));
    _seen->last()->dismiss();
    QCOMPARE(_seen->viewers.size(), 1);
    QCOMPARE(_app->appState->history().size(), 1);
    QVERIFY(_server->requests().isEmpty());

    // A single route asks nothing.
    _flows->connectFromPayload(cloudPayload(_server->httpUrl().toString()));
    QVERIFY(!_seen->loadings.isEmpty());
}

// Pairs a link with whether it may be offered. A web scheme alone is not enough: the last row has
// https but names no host.
void TestPairingFlows::customLinksMustBeWebPages_data()
{
    QTest::addColumn<QString>("web");
    QTest::addColumn<bool>("offered");
    QTest::newRow("https") << "https://media.example.test/play" << true;
    QTest::newRow("http") << "http://10.0.0.9:8080/" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(document.cookie)" << false;
    QTest::newRow("no host") << "https:///play" << false;
}

void TestPairingFlows::customLinksMustBeWebPages()
{
    QFETCH(QString, web);
    QFETCH(bool, offered);
    const QString payload = payloadWithRoutes(
        Json::array({ Json { { "method", "custom" }, { "web", web.toStdString() } } }));
    _flows->connectFromPayload(payload);
    // One comparison covers both outcomes: the confirmation appears for a link that passes and
    // must not appear for one that fails.
    QCOMPARE(_seen->lastIs(Kind::CustomServer), offered);
    if (offered) {
        _seen->last()->confirm(true);
        QCOMPARE(_app->appState->history().size(), 1);
    } else {
        // A payload whose only route is refused gives the same message as a text that is no
        // pairing at all.
        QCOMPARE(_seen->snacks, QStringList { "That pairing code is not valid." });
        QVERIFY(_app->appState->history().isEmpty());
    }
}

// Follows a lookup that succeeds: the addresses come from the route's answer, the method from the
// payload, since the answer names none, and the code goes to the secure store under a key made
// from the stream id.
void TestPairingFlows::lookupSavesTheRouteAnswer()
{
    // The addresses differ from the server that is asked, so the checks below can tell the
    // answer's from the payload's. The blank device name must count as absent.
    answerRoute(*_server,
        { { "streamId", kPairingStream.toStdString() }, { "serverHttp", "https://eu.cams.example.test" },
            { "serverWs", "wss://eu.cams.example.test/ws" },
            { "metadata", { { "deviceName", " " }, { "deviceModel", " Pixel 7 " } } } });
    _flows->connectFromPayload(cloudPayload(_server->httpUrl().toString()));
    QCOMPARE(_seen->loadings.size(), 1);
    QCOMPARE(_seen->loadings.first()->message(), "Connecting to the camera…");
    QTRY_COMPARE(_seen->viewers.size(), 1);

    QCOMPARE(_seen->pops, 1);
    // Said on the viewer, which covers the home by then; nothing in the home's own snack bar.
    QCOMPARE(_seen->notices, QStringList { "Camera added" });
    QVERIFY(_seen->snacks.isEmpty());
    const StreamHistoryItem item = _seen->viewers.first();
    QCOMPARE(item.serverHttp(), "https://eu.cams.example.test");
    QCOMPARE(item.serverWs(), "wss://eu.cams.example.test/ws");
    QCOMPARE(item.connectionMethod(), "cloud");
    // The pairing's own device name wins over the route's model.
    QCOMPARE(item.name(), "Nursery tablet");
    QCOMPARE(_app->appState->history().first(), item);
    QCOMPARE(_app->secureStore().values().value(AppState::_historyCodeKey(kPairingStream)), kPairingCode);
    // The lookup tells the server who asks.
    const QUrlQuery query = _server->requests().first().query;
    QCOMPARE(query.queryItemValue("code"), kPairingCode);
    QVERIFY(query.hasQueryItem("platform") && query.hasQueryItem("protocolVersion"));
}

// Answers that must not pair. Apart from the first row the status is 200, so it is the body that
// has to be refused: a missing route, no JSON, an address of the wrong type, an empty one, or one
// whose scheme does not fit.
void TestPairingFlows::failedLookupsSaveNothing_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::newRow("404") << QByteArray(R"({"ok":false})") << 404;
    QTest::newRow("no route object") << QByteArray(R"({"ok":true})") << 200;
    QTest::newRow("not JSON") << QByteArray("<html>") << 200;
    QTest::newRow("address not a text") << QByteArray(R"({"route":{"serverHttp":42}})") << 200;
    QTest::newRow("empty address") << QByteArray(R"({"route":{"serverHttp":"","serverWs":"ws://h/ws"}})") << 200;
    QTest::newRow("file address") << QByteArray(R"({"route":{"serverHttp":"file:///tmp/x"}})") << 200;
    QTest::newRow("signalling not ws") << QByteArray(R"({"route":{"serverWs":"https://h/ws"}})") << 200;
}

void TestPairingFlows::failedLookupsSaveNothing()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    _server->setHandler([answer, status](const QHttpServerRequest &) {
        return QHttpServerResponse("application/json", answer, QHttpServerResponder::StatusCode(status));
    });
    _flows->connectFromPayload(cloudPayload(_server->httpUrl().toString()));
    QTRY_VERIFY(!_seen->snacks.isEmpty());
    QCOMPARE(_seen->snacks, QStringList { "Camera not found. Check that it is still streaming." });
    QVERIFY(_seen->viewers.isEmpty());
    QVERIFY(_app->appState->history().isEmpty());
    QCOMPARE(_seen->pops, 1);
}

void TestPairingFlows::aStoreThatRefusesTheCameraIsNotReportedAsAdded()
{
    // An empty route is usable: the payload's own addresses stand, so the lookup succeeds and the
    // store's refusal is the one thing that goes wrong.
    answerRoute(*_server, Json::object());
    _app->secureStore().setFailing(true);
    _flows->connectFromPayload(cloudPayload(_server->httpUrl().toString()));
    QTRY_COMPARE(_seen->viewers.size(), 1);
    QCOMPARE(_seen->notices, QStringList { "The camera is open for now but could not be saved on this device." });
    QVERIFY(_seen->snacks.isEmpty());
    // Not saved, so not in the list either; the viewer still opens on it.
    QVERIFY(_app->appState->history().isEmpty());
    QCOMPARE(_seen->viewers.first().streamId(), kPairingStream);
}

void TestPairingFlows::cancelDuringALookupDropsItsResult()
{
    // The body holds a usable route, so without the cancel it would add the camera.
    SlowHttpServer slow(5000,
        QByteArray::fromStdString(Json { { "route", { { "serverHttp", "http://127.0.0.1:1" } } } }.dump()));
    QVERIFY(slow.listen(QHostAddress::LocalHost));
    _flows->connectFromPayload(cloudPayload(QStringLiteral("http://127.0.0.1:%1").arg(slow.serverPort())));
    // Cancelling waits until the request has arrived; otherwise this could test a lookup that was
    // not yet sent.
    QTRY_COMPARE(slow.connections, 1);
    QElapsedTimer clock;
    clock.start();
    _seen->loadings.first()->cancel();
    QCOMPARE(_seen->pops, 1); // at once, not when the answer comes
    QVERIFY(clock.elapsed() < 1000);

    // The late answer has to be out before the checks for absence, which would otherwise pass just
    // because nothing had come yet.
    QTRY_VERIFY(slow.answered == 1 && _seen->loadingGone());
    QVERIFY(_seen->snacks.isEmpty());
    QVERIFY(_seen->viewers.isEmpty());
    QVERIFY(_app->appState->history().isEmpty());
}

// Exercises LoadingHandle by itself: attach reports that its view exists, detach that it has gone,
// and popRequested asks for the view to be taken down, at most once per handle.
void TestPairingFlows::connectingDialogCloseAndCancel()
{
    // A close before the dialog exists pops it as soon as it is built; every further close or cancel does nothing.
    LoadingHandle early(QStringLiteral("x"));
    QSignalSpy earlyPops(&early, &LoadingHandle::popRequested);
    early.close();
    QCOMPARE(earlyPops.size(), 0);
    early.attach();
    QCOMPARE(earlyPops.size(), 1);
    early.cancel();
    early.close();
    QCOMPARE(earlyPops.size(), 1);
    // The close came first and settled the outcome, so the later cancel does not count.
    QVERIFY(!early.isCancelled());

    LoadingHandle shown(QStringLiteral("x"));
    QSignalSpy shownPops(&shown, &LoadingHandle::popRequested);
    shown.attach();
    shown.cancel();
    // A cancel closes as well, which is why the close after it emits nothing.
    QVERIFY(shown.isCancelled() && shown.isClosed());
    shown.close();
    QCOMPARE(shownPops.size(), 1);

    // A dialog whose view already went is not popped (nothing else may be taken down in its place).
    LoadingHandle gone(QStringLiteral("x"));
    QSignalSpy gonePops(&gone, &LoadingHandle::popRequested);
    gone.attach();
    gone.detach();
    gone.close();
    QCOMPARE(gonePops.size(), 0);
}

void TestPairingFlows::candidatesAreAskedInOrder()
{
    // Every candidate of a bare address on a loopback host of this test's own, each with a server that notes when
    // it was asked; only the last (port 80) knows the camera.
    const QHostAddress host(QStringLiteral("127.0.0.5"));
    const quint16 configured = closedPort();
    // This list is also the expected order: the configured port first, then 8787, 8080, 8090 and
    // 80.
    QList<quint16> ports { configured, 8787, 8080, 8090, 80 };
    std::vector<std::unique_ptr<LoopbackHttpServer>> servers;
    QList<quint16> asked;
    for (quint16 port : ports) {
        auto server = std::make_unique<LoopbackHttpServer>();
        // Binding fails if something else holds the port or if the process may not open port 80,
        // hence the port in the message.
        QVERIFY2(server->start(host, port), qPrintable(QString::number(port)));
        // asked is shared by the five servers, so it records one order across them; port is copied
        // per handler.
        server->setHandler([&asked, port](const QHttpServerRequest &request) {
            if (request.url().path() == "/api/pairing") {
                asked.append(port);
                if (port == 80)
                    return jsonResponse({ { "streamId", kPairingStream.toStdString() }, { "code", kPairingCode.toStdString() } });
                return jsonResponse({ { "ok", false } }, QHttpServerResponder::StatusCode::NotFound);
            }
            return jsonResponse({ { "route", Json::object() } });
        });
        servers.push_back(std::move(server));
    }
    _app->setSettings({ .localNetworkPort = configured });
    _flows->connectFromLocalNetworkAddress(QStringLiteral("127.0.0.5"), kPairingCode);
    QTRY_COMPARE(_seen->viewers.size(), 1);
    // Equal lists mean the right order and that no port was asked twice.
    QCOMPARE(asked, ports);
    // The typed code went with every request; the route was looked up where the camera answered.
    for (const auto &server : servers)
        QCOMPARE(server->requests().first().query.queryItemValue("code"), kPairingCode);
    QCOMPARE(servers.back()->requests().size(), 2);
    QCOMPARE(servers.back()->requests().last().path, QStringLiteral("/api/streams/%1/route").arg(kPairingStream));
    const StreamHistoryItem item = _seen->viewers.first();
    QCOMPARE(item.connectionMethod(), "local");
    // Port 80 is dropped from the HTTP address as the scheme's default, while the signalling
    // address spells it out.
    QCOMPARE(item.serverHttp(), "http://127.0.0.5");
    QCOMPARE(item.serverWs(), "ws://127.0.0.5:80/ws");
    QCOMPARE(_seen->loadings.size(), 2); // the candidates' and the lookup's
    QVERIFY(!_seen->questions.size()); // one route: no choice
}

void TestPairingFlows::aSilentCandidateCostsItsDeadline()
{
    // Two silent candidates (the configured port and 8787), the rest refused: about 2 s each, then the message.
    const QHostAddress host(QStringLiteral("127.0.0.6"));
    // Both take the connection but send no answer, so each uses up its whole deadline. The
    // loopback address is this test's own, which keeps port 8787 clear of the other tests.
    SlowHttpServer first(-1, {}), second(-1, {});
    const quint16 configured = closedPort();
    QVERIFY(first.listen(host, configured));
    QVERIFY(second.listen(host, 8787));
    _app->setSettings({ .localNetworkPort = configured });
    QElapsedTimer clock;
    clock.start();
    _flows->connectFromLocalNetworkAddress(QStringLiteral("127.0.0.6"), QString());
    QTRY_VERIFY(!_seen->snacks.isEmpty());
    QCOMPARE(_seen->snacks, QStringList { "No camera answered at that address." });
    QCOMPARE(first.connections, 1);
    QCOMPARE(second.connections, 1);
    // Two deadlines of about 2000 ms one after the other make at least 4000 ms; asking both at
    // once would finish in about half that.
    QVERIFY2(clock.elapsed() >= 4000, qPrintable(QString::number(clock.elapsed())));
}

void TestPairingFlows::cancelOnTheFirstCandidateSendsNothingMore()
{
    const QHostAddress host(QStringLiteral("127.0.0.7"));
    const quint16 configured = closedPort();
    SlowHttpServer silent(-1, {});
    QVERIFY(silent.listen(host, configured));
    LoopbackHttpServer next;
    // Port 8787 is the candidate after the configured one, so this server would be the next to be
    // asked.
    QVERIFY(next.start(host, 8787));
    _app->setSettings({ .localNetworkPort = configured });
    _flows->connectFromLocalNetworkAddress(QStringLiteral("127.0.0.7"), kPairingCode);
    QTRY_COMPARE(silent.connections, 1);
    _seen->loadings.first()->cancel();
    QCOMPARE(_seen->pops, 1);
    // The fetch under way runs to its deadline, then the flow ends without trying further.
    QTRY_VERIFY(_seen->loadingGone());
    // Meaningful only once the loading is gone: until then the flow could still have moved on to
    // this port.
    QVERIFY(next.requests().isEmpty());
    QVERIFY(_seen->snacks.isEmpty());
    QVERIFY(_seen->viewers.isEmpty());
}

void TestPairingFlows::oversizeAnswersCountAsNone()
{
    LoopbackHttpServer camera;
    QVERIFY(camera.start());
    int padding = 0;
    // padding is captured by reference so that the second half of the test changes the answer
    // without a new handler.
    camera.setHandler([&padding](const QHttpServerRequest &request) {
        if (request.url().path() != "/api/pairing")
            return jsonResponse({ { "route", Json::object() } });
        // Stream and code are valid at both sizes, so the length alone decides.
        return jsonResponse({ { "streamId", kPairingStream.toStdString() }, { "code", kPairingCode.toStdString() },
            { "padding", std::string(size_t(padding), 'x') } });
    });
    const QString address = QStringLiteral("127.0.0.1:%1").arg(camera.port());
    padding = 2 * 1024 * 1024;
    _flows->connectFromLocalNetworkAddress(address, QString());
    QTRY_VERIFY(!_seen->snacks.isEmpty());
    QCOMPARE(_seen->snacks, QStringList { "No camera answered at that address." });

    padding = 1000 * 1000; // just under the limit: still a camera
    _flows->connectFromLocalNetworkAddress(address, QString());
    QTRY_COMPARE(_seen->viewers.size(), 1);
}

void TestPairingFlows::redirectedAnswersPairNothing_data()
{
    QTest::addColumn<QString>("redirected"); // the path the camera answers with a redirect
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("target"); // "loopback", "other host" or a URL of its own
    // Two paths, three statuses and three targets make 18 rows. The second path is a label for the
    // route lookup, whose real path has the stream id in the middle.
    for (const char *path : { "/api/pairing", "/api/streams/route" }) {
        for (const int status : { 301, 302, 307 }) {
            for (const char *target : { "loopback", "other host", "file:///etc/hostname" })
                QTest::addRow("%s %d to %s", path, status, target) << QString::fromLatin1(path) << status
                                                                   << QString::fromLatin1(target);
        }
    }
}

/// Pairing by address with a camera that redirects its pairing answer or its route lookup: the redirect is not
/// followed, the place it names is never asked, and nothing is saved or opened.
void TestPairingFlows::redirectedAnswersPairNothing()
{
    QFETCH(QString, redirected);
    QFETCH(int, status);
    QFETCH(QString, target);
    // What the redirect names would pair at once: a camera's pairing answer and its route.
    const auto willing = [](const QHttpServerRequest &request) {
        if (request.url().path() == "/api/pairing")
            return jsonResponse({ { "streamId", kPairingStream.toStdString() }, { "code", kPairingCode.toStdString() } });
        return jsonResponse({ { "ok", true }, { "route", Json::object() } });
    };
    // Both would pair if asked, so an empty request list shows that the redirect was not followed,
    // rather than followed in vain.
    LoopbackHttpServer ownLoopback, otherHost;
    QVERIFY(ownLoopback.start());
    QVERIFY(otherHost.start(QHostAddress(QStringLiteral("127.0.0.2"))));
    ownLoopback.setHandler(willing);
    otherHost.setHandler(willing);
    QString location = target;
    if (target == "loopback")
        location = ownLoopback.httpUrl().toString(QUrl::StripTrailingSlash);
    else if (target == "other host")
        location = otherHost.httpUrl().toString(QUrl::StripTrailingSlash);

    LoopbackHttpServer camera;
    QVERIFY(camera.start());
    int redirects = 0;
    camera.setHandler([&](const QHttpServerRequest &request) {
        const QString path = request.url().path();
        const bool route = path.endsWith("/route");
        // The pairing question is matched by its exact path. A lookup carries the stream id, so it
        // is recognised by its /route ending and redirected in the rows with the route label.
        if (path != redirected && !(route && redirected == "/api/streams/route"))
            return willing(request);
        ++redirects;
        QHttpServerResponse response { QHttpServerResponse::StatusCode(status) };
        // The redirect repeats path and query, so the loopback target becomes a full pairing
        // address with the code in it; the stripped trailing slash avoids a double one in between.
        response.setHeader("Location", (location + path + '?' + request.url().query()).toUtf8());
        return response;
    });
    _flows->connectFromLocalNetworkAddress(QStringLiteral("127.0.0.1:%1").arg(camera.port()), kPairingCode);
    QTRY_VERIFY(!_seen->snacks.isEmpty());
    QCOMPARE(redirects, 1);
    QCOMPARE(ownLoopback.requests().size(), 0);
    QCOMPARE(otherHost.requests().size(), 0);
    QVERIFY(_seen->viewers.isEmpty());
    QVERIFY(_app->appState->history().isEmpty());
}

void TestPairingFlows::addSheetRoads()
{
    _flows->showAddDialog();
    QVERIFY(_seen->lastIs(Kind::AddCamera));
    QStringList titles;
    for (const QVariant &option : _seen->last()->options())
        titles.append(option.toMap()["title"].toString());
    QCOMPARE(titles, (QStringList { "Scan QR code", "Search the local network", "Local IP address", "Enter manually" }));

    // In the same order as the titles above, as an option is chosen by its index.
    const QList<Kind> roads { Kind::QrScanner, Kind::LocalSearch, Kind::LocalAddress, Kind::ManualCode };
    for (int option = 0; option < roads.size(); ++option) {
        _flows->showAddDialog();
        _seen->last()->choose(option);
        QVERIFY2(_seen->lastIs(roads[option]), qPrintable(QString::number(option)));
    }
    // The scanner and the search closing without a text, or a dismissed sheet, leave everything as it was.
    _flows->showAddDialog();
    _seen->last()->choose(0);
    _seen->last()->dismiss();
    _flows->showAddDialog();
    _seen->last()->choose(1);
    _seen->last()->submit(QStringLiteral("  "));
    _flows->showAddDialog();
    _seen->last()->dismiss();
    QVERIFY(_seen->snacks.isEmpty());
    QVERIFY(_seen->loadings.isEmpty());

    // A text the search screen closes with is connected.
    _flows->showAddDialog();
    _seen->last()->choose(1);
    _seen->last()->submit(QStringLiteral("no pairing"));
    // The whole list is compared, so this also shows that nothing before it raised a message.
    QCOMPARE(_seen->snacks, QStringList { "That pairing code is not valid." });
}

void TestPairingFlows::manualRoad()
{
    answerRoute(*_server, Json::object());
    // A bare stream id and code: a cloud camera looked up on the app's own server.
    _flows->manualConnect();
    QVERIFY(_seen->lastIs(Kind::ManualCode));
    // The stream id comes first and the code second; the spaces around the id are trimmed.
    _seen->last()->submit(" " + kPairingStream + " ", kPairingCode);
    QTRY_COMPARE(_seen->viewers.size(), 1);
    QCOMPARE(_seen->viewers.first().connectionMethod(), "cloud");
    QCOMPARE(_seen->viewers.first().serverHttp(), _server->httpUrl().toString());
    QCOMPARE(_seen->notices, QStringList { "Camera added" });

    // Both fields empty: nothing; a stream id alone: not a pairing.
    _flows->manualConnect();
    _seen->last()->submit(" ", "");
    _flows->manualConnect();
    _seen->last()->submit(kPairingStream, "");
    // One message for two submissions: the blank one ends without a word.
    QCOMPARE(_seen->snacks, QStringList { "That pairing code is not valid." });

    // Several routes: the first is used without asking; a direct first route keeps the explanation.
    _flows->saveManualCamera(QString(),
        payloadWithRoutes(Json::array({ Json { { "method", "direct" }, { "serverHttp", "http://192.168.43.1:8787" },
                                            { "serverWs", "ws://192.168.43.1:8787/ws" } },
            Json { { "method", "custom" }, { "web", "https://media.example.test/" } } })));
    // Had the flow asked which route to use, this would be RouteChoice; it went straight to the
    // first one.
    QVERIFY(_seen->lastIs(Kind::DirectRoute));
}

void TestPairingFlows::flowsEndSilentlyWhenTheHomeGoes()
{
    SlowHttpServer slow(300, QByteArray::fromStdString(Json { { "route", Json::object() } }.dump()));
    QVERIFY(slow.listen(QHostAddress::LocalHost));
    _flows->connectFromPayload(cloudPayload(QStringLiteral("http://127.0.0.1:%1").arg(slow.serverPort())));
    QTRY_COMPARE(slow.connections, 1);
    QPointer<LoadingHandle> loading = _seen->loadings.first();
    _seen.reset();
    _flows.reset();
    // The handle has to go with the flows, or the dialog would outlive the flow that closes it.
    QVERIFY(loading.isNull());
    // The answer still comes and is read; with its flow gone it reaches nothing (and crashes nothing).
    QTRY_COMPARE(slow.answered, 1);
    QVERIFY(_app->appState->history().isEmpty());
}

// A core application without a GUI is enough here, as the tests need no more than its event loop.
QTEST_GUILESS_MAIN(TestPairingFlows)
#include "tst_pairing_flows.moc"
