/*
 * Plays viewers against a running LAN server and checks both ends of the exchange: what a viewer
 * socket receives, and what the server reports through _lan->events, viewerIds() and the activity
 * log. A test opens sockets with connect(), usually registers them, acts through a viewer or
 * through the server, then waits for the result, since traffic arrives asynchronously. Where
 * nothing more may happen, a short qWait gives a late message or event time to show up before the
 * counts are compared. init() and cleanup() give each test row its own server and viewers.
 */
#include <QtTest>

#include "lan_server_fixture.h"
#include "models/timestamp.h"
#include "models/uuid.h"

// The LAN stream server's viewer sockets over real WebSockets on loopback: register, replacement, leave, what is
// passed on to the camera, what the camera's messages reach, the size and rate limits, and stop.
class TestLanViewerSockets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void registerWithoutClientIdGetsAUuid();
    void registerIsRefusedForAnotherStreamOrCode_data();
    void registerIsRefusedForAnotherStreamOrCode();
    void clientIdsAndDeviceNamesReachTheCameraClean_data();
    void clientIdsAndDeviceNamesReachTheCameraClean();
    void onlyJsonObjectsAreAnsweredAndNothingPassesBeforeRegister();
    void viewerMessagesReachTheCameraVouchedFor_data();
    void viewerMessagesReachTheCameraVouchedFor();
    void sameClientIdReplacesTheEarlierSocket();
    void registeringAgainUnderANewIdEndsTheOldRegistration();
    void leaveAndCloseRemoveTheViewerOnce();
    void cameraMessagesReachViewersByTarget();
    void rejectedViewerIsClosedAndRemoved();
    void messagesBeyondTheSizeOrRateAreRefused_data();
    void messagesBeyondTheSizeOrRateAreRefused();
    void stopSendsStreamStoppedFirstAndOnlyOnce();
    void disposeEndsTheEventStream();
    void cameraMayStopTheServerFromInsideAnEvent_data();
    void cameraMayStopTheServerFromInsideAnEvent();

private:
    // Opens one more viewer socket, not yet registered. The name hides QObject::connect inside
    // this class, so signal connections here have to be written with the QObject:: prefix.
    LanViewerClient *connect();

    std::unique_ptr<LanServerFixture> _lan;
    // Owns the clients whose raw pointers connect() hands out. Growing the vector moves the
    // unique_ptrs and not the clients, so earlier pointers stay valid until cleanup() clears it.
    std::vector<std::unique_ptr<LanViewerClient>> _viewers;
};

namespace {

QString messageText(const Json &message, const char *key)
{
    return QString::fromStdString(message.value(key, ""));
}

} // namespace

void TestLanViewerSockets::init()
{
    _lan = std::make_unique<LanServerFixture>();
    _lan->start();
}

// The clients go first, while the server they are connected to still exists. Qt Test calls this
// even after a failed check, so a test that returns early leaves no sockets behind.
void TestLanViewerSockets::cleanup()
{
    _viewers.clear();
    _lan.reset();
}

LanViewerClient *TestLanViewerSockets::connect()
{
    _viewers.push_back(std::make_unique<LanViewerClient>(_lan->port()));
    LanViewerClient *viewer = _viewers.back().get();
    // A client that failed to open stays in the list until cleanup(). The nullptr is for the
    // caller's QVERIFY, which can end the test; the macro's bare return would not compile in this
    // non-void function.
    if (!viewer->waitOpen())
        return nullptr;
    return viewer;
}

void TestLanViewerSockets::registerWithoutClientIdGetsAUuid()
{
    LanViewerClient *viewer = connect();
    QVERIFY(viewer);
    // Each entry tries one part of the cleaning: the name loses its control characters and outer
    // space, the platform passes unchanged, and the list is dropped.
    const Json metadata { { "deviceName", "\tPhone\x07 " }, { "platform", "android" }, { "tags", Json::array() } };
    const Json registered = viewer->registerAs(QString(), metadata);
    const QString clientId = messageText(registered, "clientId");
    QVERIFY2(isUuidText(clientId), qPrintable(clientId));
    QCOMPARE(dumpJson(registered),
             QStringLiteral(R"({"type":"registered","role":"viewer","streamId":"s-1","clientId":"%1"})").arg(clientId));

    QTRY_COMPARE(_lan->events.size(), 1);
    Json joined = _lan->events.first();
    // The start time differs from run to run, so it is checked on its own, as a parseable time
    // that is not in UTC, and then removed to let the rest be compared as exact text.
    const std::optional<Timestamp> startedAt = Timestamp::parse(messageText(joined, "startedAt"));
    QVERIFY(startedAt && !startedAt->isUtc());
    joined.erase("startedAt");
    QCOMPARE(dumpJson(joined),
             QStringLiteral(R"({"type":"viewer-joined","streamId":"s-1","clientId":"%1",)"
                            R"("metadata":{"deviceName":"Phone","platform":"android"},)"
                            R"("connection":{"ipAddress":"127.0.0.1"},"localNetwork":true})")
                 .arg(clientId));
    const Json &logged = _lan->server.activityLog().entries().back();
    QCOMPARE(logged["type"], Json("viewer_joined"));
    QCOMPARE(dumpJson(logged["data"]),
             QStringLiteral(R"({"clientId":"%1","metadata":{"deviceName":"Phone","platform":"android"}})").arg(clientId));
    QCOMPARE(_lan->server.viewerIds(), QStringList { clientId });
    QCOMPARE(parseJsonObject(_lan->get("/api/health?code=c0de-1").body)["viewers"], Json(1));
}

void TestLanViewerSockets::registerIsRefusedForAnotherStreamOrCode_data()
{
    // A missing field is refused just like a wrong one: rows leave out the code or the role as
    // well as altering them.
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong code") << R"({"type":"register","streamId":"s-1","role":"viewer","code":"c0de-2"})";
    QTest::newRow("no code") << R"({"type":"register","streamId":"s-1","role":"viewer","clientId":"v1"})";
    QTest::newRow("other stream") << R"({"type":"register","streamId":"s-2","role":"viewer","code":"c0de-1"})";
    QTest::newRow("role source") << R"({"type":"register","streamId":"s-1","role":"source","code":"c0de-1"})";
    QTest::newRow("no role") << R"({"type":"register","streamId":"s-1","code":"c0de-1"})";
    // What the page served at "/" sends: it knows no stream id and no code.
    QTest::newRow("root page") << R"({"type":"register","streamId":"","role":"viewer","code":"","clientId":"b1"})";
    // The cloud relay's rule for client ids.
    QTest::newRow("client id over 128 characters")
        << QStringLiteral(R"({"type":"register","streamId":"s-1","role":"viewer","code":"c0de-1","clientId":"%1"})")
               .arg(QString(129, QLatin1Char('i')));
}

void TestLanViewerSockets::registerIsRefusedForAnotherStreamOrCode()
{
    QFETCH(QString, message);
    LanViewerClient *viewer = connect();
    QVERIFY(viewer);
    viewer->sendText(message);
    QVERIFY(viewer->waitMessages(1));
    // The same text answers every row, so it doesn't say whether the stream, the code, the role or
    // the id was at fault. An id that is too long is refused here, whereas a long device name is
    // merely cut.
    QCOMPARE(viewer->messages.first(), QStringLiteral(R"({"type":"error","message":"invalid stream"})"));
    QVERIFY(viewer->waitClosed());
    QCOMPARE(_lan->events.size(), 0);
    QCOMPARE(_lan->server.viewerIds(), QStringList());
    QCOMPARE(_lan->server.activityLog().entries().size(), std::size_t(1));
}

void TestLanViewerSockets::clientIdsAndDeviceNamesReachTheCameraClean_data()
{
    QTest::addColumn<QString>("clientId");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("keptId");
    // An empty keptId stands for a fresh UUID, whose value the row can't know in advance.
    QTest::addColumn<QString>("keptName");

    // A newline in either once wrote a line of the viewer's own making into the camera's log.
    QTest::newRow("forged log lines") << QStringLiteral(R"(v-1\nsource received answer from admin)")
                                      << QStringLiteral(R"(Phone\r\n[warning] camera stopped)")
                                      << QStringLiteral("v-1source received answer from admin")
                                      << QStringLiteral("Phone[warning] camera stopped");
    QTest::newRow("other control and separator characters")
        << QStringLiteral(R"(v\u0000-\u001b[31m2\u0085\u2028)") << QStringLiteral(R"(Tab\u0009let\u2029)")
        << QStringLiteral("v-[31m2") << QStringLiteral("Tablet");
    // An id of exactly 128 characters is accepted and comes back whole; one of 129 is refused in
    // the test above.
    QTest::newRow("a 30 kB device name is cut at 128")
        << QString(128, QLatin1Char('i')) << QString(30000, QLatin1Char('n'))
        << QString(128, QLatin1Char('i')) << QString(128, QLatin1Char('n'));
    QTest::newRow("nothing left of an id gets a fresh one")
        << QStringLiteral(R"(\n\t)") << QStringLiteral("Phone") << QString() << QStringLiteral("Phone");
}

void TestLanViewerSockets::clientIdsAndDeviceNamesReachTheCameraClean()
{
    QFETCH(QString, clientId);
    QFETCH(QString, deviceName);
    QFETCH(QString, keptId);
    QFETCH(QString, keptName);

    LanViewerClient *viewer = connect();
    QVERIFY(viewer);
    // The columns hold JSON escapes, as a browser would send them.
    viewer->sendText(QStringLiteral(R"({"type":"register","streamId":"s-1","role":"viewer","code":"c0de-1",)"
                                    R"("clientId":"%1","metadata":{"deviceName":"%2"}})")
                         .arg(clientId, deviceName));
    QVERIFY(viewer->waitMessages(1));
    // Taken from the server's answer, because the later checks need the id in use even when it was
    // generated. The answer, the event, the log and the next relayed message all have to agree on
    // it.
    const QString registeredId = messageText(viewer->last(), "clientId");
    if (keptId.isEmpty())
        QVERIFY2(isUuidText(registeredId), qPrintable(registeredId));
    else
        QCOMPARE(registeredId, keptId);

    QTRY_COMPARE(_lan->events.size(), 1);
    const Json &joined = _lan->events.first();
    QCOMPARE(messageText(joined, "clientId"), registeredId);
    QCOMPARE(messageText(joined["metadata"], "deviceName"), keptName);
    const Json &logged = _lan->server.activityLog().entries().back();
    QCOMPARE(messageText(logged["data"], "clientId"), registeredId);
    QCOMPARE(messageText(logged["data"]["metadata"], "deviceName"), keptName);

    // What the viewer sends next reaches the camera from the id it was given.
    viewer->send(Json { { "type", "answer" }, { "sdp", "x" } });
    QTRY_COMPARE(_lan->events.size(), 2);
    QCOMPARE(messageText(_lan->events.last(), "from"), registeredId);
}

void TestLanViewerSockets::onlyJsonObjectsAreAnsweredAndNothingPassesBeforeRegister()
{
    LanViewerClient *viewer = connect();
    QVERIFY(viewer);
    // This answer is well-formed JSON but comes before register, so it is dropped without a reply
    // or an event.
    viewer->send(Json { { "type", "answer" }, { "description", { { "sdp", "x" }, { "type", "answer" } } } });
    viewer->sendText(QStringLiteral("not json"));
    viewer->sendText(QStringLiteral("5"));
    viewer->sendText(QStringLiteral("[1]"));
    QVERIFY(viewer->waitMessages(2));
    QCOMPARE(viewer->messages, (QStringList { R"({"type":"error","message":"invalid json"})",
                                              R"({"type":"error","message":"invalid json"})" }));
    // The socket stays open and can still register.
    QCOMPARE(messageText(viewer->registerAs(QStringLiteral("v1")), "type"), QStringLiteral("registered"));
    // One socket's messages are handled in order, so once viewer-joined is here the earlier answer
    // has been dealt with. A list of just one type proves that it was not passed on.
    QTRY_COMPARE(_lan->eventTypes(), QStringList { "viewer-joined" });
    QVERIFY(!viewer->closed);
}

void TestLanViewerSockets::viewerMessagesReachTheCameraVouchedFor_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("relayed"); // "" = the camera hears nothing

    // The expected texts show where the server's fields land: a key the viewer sent keeps its
    // place and gets the server's value, as with "from":"v9" turning into "v1"; absent ones are
    // appended in the order from, streamId, localNetwork.
    QTest::newRow("answer")
        << R"({"type":"answer","target":"cam","description":{"sdp":"v=0","type":"answer"},"from":"v9"})"
        << R"({"type":"answer","target":"cam","description":{"sdp":"v=0","type":"answer"},"from":"v1","streamId":"s-1","localNetwork":true})";
    QTest::newRow("candidate with spoofed stream and flag")
        << R"({"streamId":"s-9","type":"candidate","candidate":{"candidate":"c","sdpMid":null,"sdpMLineIndex":0},"localNetwork":false})"
        << R"({"streamId":"s-1","type":"candidate","candidate":{"candidate":"c","sdpMid":null,"sdpMLineIndex":0},"localNetwork":true,"from":"v1"})";
    QTest::newRow("monitor-command")
        << R"({"type":"monitor-command","command":"white_noise","options":{"volume":0.3}})"
        << R"({"type":"monitor-command","command":"white_noise","options":{"volume":0.3},"from":"v1","streamId":"s-1","localNetwork":true})";
    QTest::newRow("talk-state") << R"({"type":"talk-state","active":true,"from":"v1"})"
                                << R"({"type":"talk-state","active":true,"from":"v1","streamId":"s-1","localNetwork":true})";
    QTest::newRow("viewer-media-preference")
        << R"({"type":"viewer-media-preference","videoEnabled":false})"
        << R"({"type":"viewer-media-preference","videoEnabled":false,"from":"v1","streamId":"s-1","localNetwork":true})";
    // From here on the rows hold messages that a registered viewer can't get through to the
    // camera. A forged viewer-joined or viewer-left would otherwise look like one of the server's
    // own reports.
    QTest::newRow("offer") << R"({"type":"offer","description":{}})" << "";
    QTest::newRow("status") << R"({"type":"status"})" << "";
    QTest::newRow("viewer-joined posing as the server") << R"({"type":"viewer-joined","clientId":"x"})" << "";
    QTest::newRow("viewer-left") << R"({"type":"viewer-left","clientId":"v1"})" << "";
    QTest::newRow("no type") << R"({"command":"white_noise"})" << "";
}

void TestLanViewerSockets::viewerMessagesReachTheCameraVouchedFor()
{
    QFETCH(QString, message);
    QFETCH(QString, relayed);
    LanViewerClient *viewer = connect();
    QVERIFY(viewer);
    viewer->registerAs(QStringLiteral("v1"));
    QTRY_COMPARE(_lan->events.size(), 1);
    viewer->sendText(message);
    // A marker after it shows when everything before has been handled.
    viewer->sendText(QStringLiteral(R"({"type":"talk-state","active":false})"));
    QTRY_COMPARE(_lan->events.last()["active"], Json(false));
    // viewer-joined and the marker make two events. A relayed message sits between them at index 1
    // and makes three.
    if (relayed.isEmpty()) {
        QCOMPARE(_lan->events.size(), 2);
    } else {
        QCOMPARE(_lan->events.size(), 3);
        QCOMPARE(dumpJson(_lan->events.at(1)), relayed);
    }
    QVERIFY(!viewer->closed);
}

void TestLanViewerSockets::sameClientIdReplacesTheEarlierSocket()
{
    LanViewerClient *first = connect();
    LanViewerClient *second = connect();
    QVERIFY(first && second);
    first->registerAs(QStringLiteral("v1"));
    QTRY_COMPARE(_lan->events.size(), 1);
    // The old registration ends before the new one begins, so the camera hears viewer-left and
    // then the second viewer-joined, both for v1. In the other order the late viewer-left would
    // seem to remove the viewer that had just joined.
    second->registerAs(QStringLiteral("v1"));
    QVERIFY(first->waitClosed());
    QCOMPARE(_lan->eventTypes(), (QStringList { "viewer-joined", "viewer-left", "viewer-joined" }));
    QCOMPARE(dumpJson(_lan->events.at(1)),
             QStringLiteral(R"({"type":"viewer-left","clientId":"v1","streamId":"s-1","localNetwork":true})"));
    // The first socket's close changed nothing: v1 is still there, on the second socket.
    QTest::qWait(50);
    QCOMPARE(_lan->events.size(), 3);
    QCOMPARE(_lan->server.viewerIds(), QStringList { "v1" });
    _lan->server.send(Json { { "type", "offer" }, { "target", "v1" } });
    // Two messages: its own registered, then the offer. The first socket still has just its
    // registered, which shows that v1 now leads to the second socket alone.
    QVERIFY(second->waitMessages(2));
    QCOMPARE(messageText(second->last(), "type"), QStringLiteral("offer"));
    QCOMPARE(first->messages.size(), 1);
}

void TestLanViewerSockets::registeringAgainUnderANewIdEndsTheOldRegistration()
{
    LanViewerClient *viewer = connect();
    QVERIFY(viewer);
    viewer->registerAs(QStringLiteral("v1"));
    // The same socket takes a second id without closing in between. v1 is ended first, so the
    // socket doesn't stand for two viewers at once.
    viewer->registerAs(QStringLiteral("v2"));
    QTRY_COMPARE(_lan->eventTypes(), (QStringList { "viewer-joined", "viewer-left", "viewer-joined" }));
    QCOMPARE(messageText(_lan->events.at(1), "clientId"), QStringLiteral("v1"));
    QCOMPARE(_lan->server.viewerIds(), QStringList { "v2" });
    viewer->close();
    QTRY_COMPARE(_lan->events.size(), 4);
    QCOMPARE(messageText(_lan->events.at(3), "clientId"), QStringLiteral("v2"));
    QCOMPARE(_lan->server.viewerIds(), QStringList());
}

void TestLanViewerSockets::leaveAndCloseRemoveTheViewerOnce()
{
    LanViewerClient *leaving = connect();
    LanViewerClient *vanishing = connect();
    QVERIFY(leaving && vanishing);
    leaving->registerAs(QStringLiteral("v1"));
    vanishing->registerAs(QStringLiteral("v2"));
    QTRY_COMPARE(_lan->events.size(), 2);

    // After a leave the server closes the socket, so the viewer is removed by the message and
    // could be reported again by the close. Two joined and two left events show that it is
    // reported once.
    leaving->send(Json { { "type", "leave" }, { "from", "v1" } });
    QVERIFY(leaving->waitClosed());
    // abort() drops the TCP connection without a WebSocket close handshake. It comes after
    // waitClosed(), so v1's viewer-left is expected before v2's.
    vanishing->socket().abort();
    QTRY_COMPARE(_lan->events.size(), 4);
    QTest::qWait(50);
    QCOMPARE(_lan->eventTypes(), (QStringList { "viewer-joined", "viewer-joined", "viewer-left", "viewer-left" }));
    QCOMPARE(messageText(_lan->events.at(2), "clientId"), QStringLiteral("v1"));
    QCOMPARE(messageText(_lan->events.at(3), "clientId"), QStringLiteral("v2"));
    QCOMPARE(_lan->server.viewerIds(), QStringList());
    const Json &logged = _lan->server.activityLog().entries().back();
    QCOMPARE(logged["type"], Json("viewer_left"));
    QCOMPARE(dumpJson(logged["data"]), QStringLiteral(R"({"clientId":"v2"})"));
}

void TestLanViewerSockets::cameraMessagesReachViewersByTarget()
{
    LanViewerClient *one = connect();
    LanViewerClient *two = connect();
    LanViewerClient *unregistered = connect();
    QVERIFY(one && two && unregistered);
    one->registerAs(QStringLiteral("v1"));
    two->registerAs(QStringLiteral("v2"));

    _lan->server.send(Json { { "type", "offer" }, { "description", Json::object() } }); // no target: nobody
    _lan->server.send(Json { { "type", "candidate" }, { "target", "" } });              // empty target: nobody
    // The camera's own streamId is overwritten in place, x becoming s-1, while from passes
    // unchanged.
    _lan->server.send(Json { { "type", "offer" }, { "target", "v2" }, { "streamId", "x" }, { "from", "cam" } });
    _lan->server.send(Json { { "type", "offer" }, { "target", "nobody" } });
    // These types carry no target and go to both registered viewers, unlike the offer and
    // candidate above, which are dropped when the target is absent or empty.
    for (const char *type : { "status", "baby-event", "source-left" })
        _lan->server.send(Json { { "type", type }, { "from", "cam" } });

    // The second viewer gets registered, the offer and three broadcasts, 1 + 1 + 3 = 5; the first
    // gets registered and the broadcasts, 1 + 3 = 4.
    QVERIFY(two->waitMessages(5));
    QVERIFY(one->waitMessages(4));
    QTest::qWait(50);
    QCOMPARE(two->messages.mid(1),
             (QStringList { R"({"type":"offer","target":"v2","streamId":"s-1","from":"cam"})",
                            R"({"type":"status","from":"cam","streamId":"s-1"})",
                            R"({"type":"baby-event","from":"cam","streamId":"s-1"})",
                            R"({"type":"source-left","from":"cam","streamId":"s-1"})" }));
    QCOMPARE(one->messages.mid(1), two->messages.mid(2));
    QCOMPARE(unregistered->messages, QStringList());
}

void TestLanViewerSockets::rejectedViewerIsClosedAndRemoved()
{
    LanViewerClient *viewer = connect();
    QVERIFY(viewer);
    viewer->registerAs(QStringLiteral("v1"));
    QTRY_COMPARE(_lan->events.size(), 1);
    // Passing the rejection on also ends the registration: the viewer gets the message first and
    // is then closed. The camera hears one viewer-left for it, and the close that follows adds no
    // second event.
    _lan->server.send(Json { { "type", "viewer-rejected" }, { "target", "v1" }, { "from", "cam" } });
    QVERIFY(viewer->waitClosed());
    QCOMPARE(viewer->messages.last(),
             QStringLiteral(R"({"type":"viewer-rejected","target":"v1","from":"cam","streamId":"s-1"})"));
    QCOMPARE(_lan->eventTypes(), (QStringList { "viewer-joined", "viewer-left" }));
    QTest::qWait(50);
    QCOMPARE(_lan->events.size(), 2);
    QCOMPARE(_lan->server.viewerIds(), QStringList());
}

void TestLanViewerSockets::messagesBeyondTheSizeOrRateAreRefused_data()
{
    QTest::addColumn<int>("messageChars");
    QTest::addColumn<int>("messagesPerSocket"); // sent by each of two sockets of one address in one window
    QTest::addColumn<bool>("refused");

    QTest::newRow("65,536 characters pass") << 65536 << 1 << false;
    QTest::newRow("65,537 characters are refused") << 65537 << 1 << true;
    QTest::newRow("40 messages of one address pass") << 40 << 20 << false;
    QTest::newRow("the 41st message of one address is refused") << 40 << 21 << true;
}

void TestLanViewerSockets::messagesBeyondTheSizeOrRateAreRefused()
{
    QFETCH(int, messageChars);
    QFETCH(int, messagesPerSocket);
    QFETCH(bool, refused);
    LanViewerClient *one = connect();
    LanViewerClient *two = connect();
    QVERIFY(one && two);

    // A JSON list padded to the exact length (in UTF-16 units: 'é' counts one); each handled one is answered
    // "invalid json", so the test knows when the server has seen it.
    const QString message = QStringLiteral("[\"") + QString(messageChars - 4, QChar(0xE9)) + QStringLiteral("\"]");
    // The brackets and quotes take 4 characters, so 65,536 means 65,532 times é. In UTF-8 that is
    // 131,068 bytes, so a limit of the same number counted in bytes would refuse the row that has
    // to pass.
    QCOMPARE(message.size(), messageChars);
    const QString invalidJson = QStringLiteral(R"({"type":"error","message":"invalid json"})");
    const QString rateLimited = QStringLiteral(R"({"type":"error","message":"rate limited"})");

    // With two sockets, the first sends its share and has it handled before the second starts: one bucket for both.
    LanViewerClient *last = one;
    // The first socket sends 20 in both rows that get here, so the second's 20 or 21 bring the
    // address to 40 or 41. The single-message rows skip this and use one socket.
    if (messagesPerSocket > 1) {
        for (int i = 0; i < 20; ++i)
            one->sendText(message);
        QVERIFY(one->waitMessages(20));
        last = two;
    }
    for (int i = 0; i < messagesPerSocket; ++i)
        last->sendText(message);
    if (refused) {
        QVERIFY(last->waitClosed());
        // A message that is too long gets the same "rate limited" text as one too many. The
        // refusal takes the place of an answer, so the count equals the messages sent: with 21, 20
        // times invalid json and 1 refusal.
        QCOMPARE(last->messages.last(), rateLimited);
        QCOMPARE(last->messages.size(), messagesPerSocket);
    } else {
        QVERIFY(last->waitMessages(messagesPerSocket));
        QTest::qWait(20);
        QCOMPARE(last->messages, QStringList(QList<QString>(messagesPerSocket, invalidJson)));
        QVERIFY(!last->closed);
    }
    // Going over the limit closes the socket that did it, not the other one of the same address.
    // In the single-message rows the first socket is itself the sender, so this check lets it be
    // closed.
    QVERIFY(!one->closed || one == last);
}

void TestLanViewerSockets::stopSendsStreamStoppedFirstAndOnlyOnce()
{
    LanViewerClient *one = connect();
    LanViewerClient *two = connect();
    LanViewerClient *unregistered = connect();
    QVERIFY(one && two && unregistered);
    one->registerAs(QStringLiteral("v1"));
    two->registerAs(QStringLiteral("v2"));
    QTRY_COMPARE(_lan->events.size(), 2);
    // Kept from before the stop, to check that the port refuses connections afterwards and to
    // start on the same one again.
    const quint16 port = _lan->port();

    _lan->server.stop();
    for (LanViewerClient *viewer : { one, two }) {
        QVERIFY(viewer->waitClosed());
        QCOMPARE(viewer->messages.last(), QStringLiteral(R"({"type":"stream-stopped","streamId":"s-1"})"));
        QCOMPARE(viewer->messages.size(), 2);
    }
    QVERIFY(unregistered->waitClosed());
    QCOMPARE(unregistered->messages, QStringList());
    QVERIFY(RawHttpClient::isRefused(port));
    QCOMPARE(_lan->server.viewerIds(), QStringList());
    QTest::qWait(50);
    QCOMPARE(_lan->events.size(), 2); // dropped without a report

    // The two calls below reach a server that is already stopped and must add no log entry, so a
    // repeated stop isn't recorded as a second one.
    const std::size_t logSize = _lan->server.activityLog().entries().size();
    _lan->server.stop();
    _lan->server.send(Json { { "type", "status" } });
    QCOMPARE(_lan->server.activityLog().entries().size(), logSize);
    QVERIFY(!_lan->server.isRunning());

    // A new start serves new viewers.
    _lan->start(port);
    LanViewerClient *again = connect();
    QVERIFY(again);
    QCOMPARE(messageText(again->registerAs(QStringLiteral("v1")), "type"), QStringLiteral("registered"));
}

void TestLanViewerSockets::disposeEndsTheEventStream()
{
    LanViewerClient *viewer = connect();
    QVERIFY(viewer);
    viewer->registerAs(QStringLiteral("v1"));
    QTRY_COMPARE(_lan->events.size(), 1);
    QSignalSpy closedSpy(&_lan->server, &LocalLanStreamServer::eventsClosed);
    _lan->server.dispose();
    // The count is checked without running the event loop in between, so dispose() has to emit
    // before it returns. The second dispose() further down must not emit again.
    QCOMPARE(closedSpy.size(), 1);
    QVERIFY(viewer->waitClosed());
    QCOMPARE(viewer->messages.last(), QStringLiteral(R"({"type":"stream-stopped","streamId":"s-1"})"));
    _lan->server.dispose();
    QCOMPARE(closedSpy.size(), 1);
    QCOMPARE(_lan->events.size(), 1);
}

void TestLanViewerSockets::cameraMayStopTheServerFromInsideAnEvent_data()
{
    QTest::addColumn<QString>("stopOn");   // the event type whose handler stops the server
    QTest::addColumn<QString>("trigger");  // what the second viewer does after both registered
    // In this row the second viewer registers after the handler is in place, and its own
    // viewer-joined is what stops the server.
    QTest::newRow("joined") << "viewer-joined" << "register";
    QTest::newRow("relayed message") << "talk-state" << "talk";
    QTest::newRow("left by leave") << "viewer-left" << "leave";
    // The first viewer, registered as v1, asks for v2 while the second holds it, so viewer-left is
    // reported in the middle of handling a register.
    QTest::newRow("left by replacement") << "viewer-left" << "replace";
    QTest::newRow("left by rejection") << "viewer-left" << "reject";
}

void TestLanViewerSockets::cameraMayStopTheServerFromInsideAnEvent()
{
    QFETCH(QString, stopOn);
    QFETCH(QString, trigger);
    LanViewerClient *first = connect();
    LanViewerClient *second = connect();
    QVERIFY(first && second);
    first->registerAs(QStringLiteral("v1"));
    if (trigger != QLatin1String("register"))
        second->registerAs(QStringLiteral("v2"));
    QTRY_COMPARE(_lan->events.size(), trigger == QLatin1String("register") ? 1 : 2);

    // Connected only now so that the setup's viewer-joined events don't stop the server. Sender
    // and receiver are the same object, so the handler runs inside the emit: stop() drops the
    // viewers while the server is still handling one of them, and the code after the emit must
    // cope with that.
    QObject::connect(&_lan->server, &LocalLanStreamServer::eventReceived, &_lan->server, [this, stopOn](const Json &event) {
        if (messageText(event, "type") == stopOn)
            _lan->server.stop();
    });
    if (trigger == QLatin1String("register"))
        second->registerAs(QStringLiteral("v2"));
    else if (trigger == QLatin1String("talk"))
        second->send(Json { { "type", "talk-state" }, { "active", true } });
    else if (trigger == QLatin1String("leave"))
        second->send(Json { { "type", "leave" } });
    else if (trigger == QLatin1String("replace")) // no "registered" comes: the server stops on the way
        first->send(Json { { "type", "register" }, { "streamId", "s-1" }, { "role", "viewer" }, { "code", "c0de-1" },
                           { "clientId", "v2" } });
    else
        _lan->server.send(Json { { "type", "viewer-rejected" }, { "target", "v2" } });

    QVERIFY(first->waitClosed());
    QVERIFY(second->waitClosed());
    QVERIFY(!_lan->server.isRunning());
    QCOMPARE(_lan->server.viewerIds(), QStringList());
    QTest::qWait(20);
    // It starts again cleanly.
    _lan->start();
    // The handler is still connected. In the joined row v3's viewer-joined therefore stops the
    // server once more, and the registered answer is expected all the same.
    LanViewerClient *again = connect();
    QVERIFY(again);
    QCOMPARE(messageText(again->registerAs(QStringLiteral("v3")), "type"), QStringLiteral("registered"));
}

// Builds a main() around QCoreApplication, so the test needs no display. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLanViewerSockets)
#include "tst_lan_viewer_sockets.moc"
