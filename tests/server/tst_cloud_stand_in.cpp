/*
 * Drives the HTTP API and the signalling relay of CloudStandIn through ServerApi and
 * SignalingClient. A test first allocates a stream under a code, since the relay refuses clients
 * whose stream or code it does not know, then lets Peers join as source or viewer and reads what
 * each has heard. The waits keep the event loop turning, because the clients' network work needs
 * it. Peer::count() does not wait, so a check that something did not arrive comes after a wait for
 * something else.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>
#include <QtTest>

#include "support/expected_client_metadata_keys.h"
#include "models/uuid.h"
#include "services/protocol/velmora_protocol.h"
#include "services/server/server_api.h"
#include "services/signaling/active_viewer_info.h"
#include "services/signaling/signaling_client.h"
#include "support/cloud_stand_in.h"
#include "support/json_helpers.h"

namespace {

// Turns this thread's event loop until the future finishes or the backstop runs out; a blocking
// wait would stall the sockets living on this thread. True means finished, not successful: a
// request that the server refused counts too.
template <typename T> bool settle(const QFuture<T> &future)
{
    QDeadlineTimer deadline(kTestWaitBackstopMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.isFinished();
}

// Throws on a timeout because there is no value to return, and QVERIFY cannot be used in a
// function that returns one. result() must not be reached before the future has finished, as it
// would block the event loop.
template <typename T> T await(const QFuture<T> &future)
{
    if (!settle(future))
        throw std::runtime_error("timed out");
    return future.result();
}

// A missing key gives an empty string, so a comparison fails with readable text. A null message,
// which next() returns after a timeout, is no object and makes value() throw.
QString text(const Json &message, const char *key)
{
    return QString::fromStdString(message.value(key, ""));
}

/// One signalling client of the relay and everything it has heard.
class Peer
{
public:
    // Listens before any connect, so the first event is recorded too. The lambda keeps this, so a
    // Peer must stay where it was built.
    Peer(const QString &relayUrl, const QString &clientId)
        : client(relayUrl, clientId)
    {
        QObject::connect(
            &client, &SignalingClient::eventReceived, [this](const Json &event) { events.push_back(event); });
    }

    // A finished connect() does not yet mean a registration: registrationIsChecked() sees it
    // finish for refused clients as well. The wait uses up the "registered" event for next(), but
    // it stays in events.
    bool join(const QString &code, const Json &metadata, const QString &role, const QString &streamId)
    {
        return settle(client.connect(code, metadata, role, streamId)) && waitFor("registered");
    }

    /// Waits for the next event of `type` not yet returned and returns it (null when it did not come).
    Json next(const QString &type)
    {
        QDeadlineTimer deadline(kTestWaitBackstopMs);
        while (!deadline.hasExpired()) {
            // Each type has its own read position, starting at 0, so types can be asked for in
            // another order than they arrived. With registered, viewer-joined, viewer-joined in
            // events, the first call for viewer-joined returns index 1 and stores 2, the second
            // returns index 2 and stores 3. A timeout leaves the position as it was.
            for (size_t i = _read.value(type); i < events.size(); ++i) {
                if (text(events[i], "type") == type) {
                    _read[type] = i + 1;
                    return events[i];
                }
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return nullptr;
    }
    bool waitFor(const QString &type) { return !next(type).is_null(); }
    // Counts everything heard so far, including what next() has already returned. A zero only says
    // that nothing has arrived yet.
    int count(const QString &type) const
    {
        return int(std::count_if(events.begin(), events.end(), [&](const Json &e) { return text(e, "type") == type; }));
    }

    SignalingClient client;
    std::vector<Json> events;

private:
    QHash<QString, size_t> _read; // per type: how far next() has read
};

} // namespace

class TestCloudStandIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        _cloud = std::make_unique<CloudStandIn>();
        QVERIFY(_cloud->start());
        _streamId = newUuidV4();
        _code = newUuidV4();
    }

    // Runs after the test's own Peers and ServerApi have gone out of scope, also when a check
    // failed halfway.
    void cleanup() { _cloud.reset(); }

    void apiRoundTrip()
    {
        const ServerApi api(_cloud->httpBase());
        const Json camera = VelmoraProtocol::clientMetadata(
            "cam-device", "Nursery", "source", Json { { "childName", "Mia" }, { "childId", "k1" } });
        const auto allocated = await(api.allocateStream(camera, _code, 52.1, 4.3, "eu-west", _streamId));
        QVERIFY(allocated);
        QCOMPARE(allocated->streamId(), _streamId);
        QCOMPARE(allocated->serverHttp(), _cloud->httpBase());
        QCOMPARE(allocated->serverWs(), _cloud->relayUrl());
        QCOMPARE(allocated->metadata(), camera);

        const Json viewer = VelmoraProtocol::routeMetadata("phone", "Phone");
        const auto found = await(api.streamRoute(viewer, _code, _streamId));
        QVERIFY(found);
        // Reading the route with the same code must give exactly what the allocation returned,
        // camera metadata included, although the reader sends its own metadata.
        QCOMPARE(*found, *allocated);
        QVERIFY(!await(api.streamRoute(viewer, newUuidV4(), _streamId))); // wrong code
        QVERIFY(!await(api.streamRoute(viewer, _code, newUuidV4()))); // unknown stream
        // Another camera cannot take the stream over with its own code.
        QVERIFY(!await(api.allocateStream(camera, newUuidV4(), std::nullopt, std::nullopt, "eu", _streamId)));

        QVERIFY(settle(api.logEvent(_code, Json { { "clientId", "c" } }, _streamId, "stream_started")));
        QVERIFY(settle(api.logEvent(_code, Json { { "command", "lullaby" } }, _streamId, "monitor_command")));
        // The code does not belong to the stream. The call finishes all the same, so only the log
        // size of 2 below shows that the entry was dropped.
        QVERIFY(settle(api.logEvent(newUuidV4(), Json::object(), _streamId, "forged")));
        const QList<EventLogEntry> log = await(api.activity(_code, _streamId));
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.at(0).type(), QStringLiteral("monitor_command")); // newest first
        QCOMPARE(log.at(0).data(), Json({ { "command", "lullaby" } }));
        QCOMPARE(log.at(0).streamId(), _streamId);
        QCOMPARE(log.at(1).type(), QStringLiteral("stream_started"));
        QVERIFY(log.at(0).id() != log.at(1).id());
        QVERIFY(log.at(1).createdAtTime() && log.at(0).createdAtTime());
        // Not strictly less: two entries written in quick succession may carry the same time. The
        // line above makes sure that both times exist before they are dereferenced.
        QVERIFY(*log.at(1).createdAtTime() <= *log.at(0).createdAtTime());
        // A wrong or empty code yields an empty list and not an exception, which await() would
        // pass on.
        QVERIFY(await(api.activity(newUuidV4(), _streamId)).isEmpty());
        QVERIFY(await(api.activity(QString(), _streamId)).isEmpty());
    }

    void watchTokenStandsInForTheCode()
    {
        const ServerApi api(_cloud->httpBase());
        QVERIFY(await(api.allocateStream(Json::object(), _code, std::nullopt, std::nullopt, "eu", _streamId)));
        const Json client = VelmoraProtocol::clientMetadata("phone", "Phone", "viewer", Json { { "target", "watch" } });
        const auto answer = await(api.createWatchAccessToken(client, _code, _streamId, "watch:1"));
        QVERIFY(answer);
        const QString token = text(*answer, "token");
        QVERIFY(!token.isEmpty() && token != _code);
        const auto expiresAt = Timestamp::parse(text(*answer, "expiresAt"));
        QVERIFY(expiresAt && *expiresAt > Timestamp::nowUtc());

        // The token is accepted in place of the code both here and for joining the relay below;
        // the one thing refused is making further tokens with it.
        QVERIFY(await(api.streamRoute(Json::object(), token, _streamId)));
        QVERIFY(!await(api.createWatchAccessToken(client, token, _streamId, "watch:2"))); // tokens mint nothing
        QVERIFY(!await(api.createWatchAccessToken(client, newUuidV4(), _streamId, "watch:2")));
        Peer watch(_cloud->relayUrl(), newUuidV4());
        QVERIFY(watch.join(token, Json::object(), "viewer", _streamId));
    }

    void cameraAndTwoViewers()
    {
        const ServerApi api(_cloud->httpBase());
        QVERIFY(await(api.allocateStream(Json::object(), _code, std::nullopt, std::nullopt, "eu", _streamId)));
        const QString cameraId = newUuidV4();
        const QString v1 = newUuidV4();
        const QString v2 = newUuidV4();
        Peer camera(_cloud->relayUrl(), cameraId);
        // The extra clientRole meets a key that is already among kWireKeys. It therefore adds no
        // key, and its value "x" wins, while babyName comes on top.
        const Json cameraMetadata = VelmoraProtocol::clientMetadata(
            "cam", "Nursery", "source", Json { { "babyName", "Mia" }, { "clientRole", "x" } });
        QVERIFY(camera.join(_code, cameraMetadata, "source", _streamId));
        // The route now carries the camera's registration metadata as the relay received it.
        const auto route = await(api.streamRoute(Json::object(), _code, _streamId));
        QVERIFY(route);
        QCOMPARE(keysOf(route->metadata()), kWireKeys + QStringList { "babyName" });
        QCOMPARE(route->metadata()["clientRole"], Json("x"));

        Peer viewer1(_cloud->relayUrl(), v1);
        Peer viewer2(_cloud->relayUrl(), v2);
        QVERIFY(viewer1.join(_code,
            VelmoraProtocol::clientMetadata("p1", "Anna", "viewer", Json { { "viewerClientId", toStdString(v1) } }),
            "viewer", _streamId));
        QVERIFY(viewer2.join(_code,
            VelmoraProtocol::clientMetadata("p2", "Ben", "viewer", Json { { "viewerClientId", toStdString(v2) } }),
            "viewer", _streamId));
        // Taken from the front to show that nothing was sent before the registration. The
        // comparison is on the text, so the order of the keys counts as well.
        const Json registered = viewer1.events.front();
        QCOMPARE(dumpJson(registered),
            QStringLiteral(R"({"type":"registered","role":"viewer","streamId":"%1","clientId":"%2"})")
                .arg(_streamId, v1));

        // The order is fixed: viewer1.join() returns only after its registration, so v1 is
        // announced before v2 has even connected.
        for (const QString &id : { v1, v2 }) {
            const Json joined = camera.next("viewer-joined");
            QVERIFY(!joined.is_null());
            QCOMPARE(text(joined, "clientId"), id);
            QCOMPARE(text(joined, "streamId"), _streamId);
            QCOMPARE(keysOf(joined["metadata"]), kWireKeys + QStringList { "viewerClientId" });
            const ActiveViewerInfo info = ActiveViewerInfo::fromEvent(joined);
            QCOMPARE(info.ipAddress(), QStringLiteral("127.0.0.1"));
            QCOMPARE(info.name(), id == v1 ? QStringLiteral("Anna") : QStringLiteral("Ben"));
        }

        // Neither from nor streamId is given here; the receiver finds both filled in.
        camera.client.send(Json { { "type", "offer" }, { "target", toStdString(v1) },
            { "description", { { "sdp", "o" }, { "type", "offer" } } } });
        const Json offer = viewer1.next("offer");
        QCOMPARE(text(offer, "from"), cameraId);
        QCOMPARE(text(offer, "target"), v1);
        QCOMPARE(text(offer, "streamId"), _streamId);
        QCOMPARE(offer["description"]["sdp"], Json("o"));

        viewer1.client.send(Json { { "type", "answer" }, { "target", toStdString(cameraId) },
            { "description", { { "sdp", "a" }, { "type", "answer" } } } });
        viewer2.client.send(Json { { "type", "candidate" }, { "target", toStdString(cameraId) },
            { "candidate", { { "candidate", "c2" }, { "sdpMid", "0" }, { "sdpMLineIndex", 0 } } } });
        // The answer and the candidate come from two sockets and may arrive in either order.
        // next() looks for each type separately, so this does not matter.
        const Json answer = camera.next("answer");
        QCOMPARE(text(answer, "from"), v1);
        QCOMPARE(text(answer, "streamId"), _streamId);
        const Json candidate = camera.next("candidate");
        QCOMPARE(text(candidate, "from"), v2);
        QCOMPARE(candidate["candidate"]["candidate"], Json("c2"));

        camera.client.send(Json {
            { "type", "candidate" }, { "target", toStdString(v2) }, { "candidate", { { "candidate", "c1" } } } });
        // No target this time, so the message goes to both viewers.
        camera.client.send(Json { { "type", "status" }, { "viewerCount", 2 } });
        for (Peer *viewer : { &viewer1, &viewer2 }) {
            const Json status = viewer->next("status");
            QCOMPARE(text(status, "from"), cameraId);
            QCOMPARE(text(status, "streamId"), _streamId);
        }
        // The candidate left the camera before the status, and viewer1 has its status already. A
        // candidate sent to viewer1 by mistake would therefore have been counted by now.
        QVERIFY(viewer2.waitFor("candidate"));
        QCOMPARE(viewer1.count("candidate"), 0); // targeted messages reach only their target
        QCOMPARE(viewer2.count("offer"), 0);

        // A viewer cannot pose as someone else, nor reach another viewer.
        viewer2.client.send(Json { { "type", "talk-state" }, { "active", true }, { "target", toStdString(v1) } });
        const Json talk = camera.next("talk-state");
        QCOMPARE(text(talk, "from"), v2);
        QCOMPARE(viewer1.count("talk-state"), 0);

        QVERIFY(settle(viewer2.client.close()));
        const Json left = camera.next("viewer-left");
        QCOMPARE(text(left, "clientId"), v2);
        QCOMPARE(text(left, "streamId"), _streamId);

        QVERIFY(settle(camera.client.close()));
        QVERIFY(viewer1.waitFor("source-left"));
        QCOMPARE(viewer2.count("source-left"), 0); // it had gone
    }

    void registrationIsChecked_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("knownStream");
        QTest::newRow("viewer with a wrong code") << "viewer" << true;
        QTest::newRow("viewer of an unknown stream") << "viewer" << false;
        QTest::newRow("camera with another camera's code") << "source" << true;
    }

    void registrationIsChecked()
    {
        QFETCH(QString, role);
        QFETCH(bool, knownStream);
        const ServerApi api(_cloud->httpBase());
        QVERIFY(await(api.allocateStream(Json::object(), _code, std::nullopt, std::nullopt, "eu", _streamId)));
        // A camera is registered properly first, so that the checks at the end can tell whether a
        // refused client disturbs it.
        Peer camera(_cloud->relayUrl(), newUuidV4());
        QVERIFY(camera.join(_code, Json::object(), "source", _streamId));

        Peer intruder(_cloud->relayUrl(), newUuidV4());
        // connect() is called directly, as join() would wait for a registration that never comes
        // until the backstop ran out.
        QVERIFY(
            settle(intruder.client.connect(newUuidV4(), Json::object(), role, knownStream ? _streamId : newUuidV4())));
        const Json error = intruder.next("error");
        QCOMPARE(text(error, "message"), QStringLiteral("invalid stream"));
        QVERIFY(intruder.waitFor("closed"));
        intruder.client.send(Json { { "type", "status" } });
        QCOMPARE(intruder.count("registered"), 0);
        // Gives a stray event time to arrive before the counts. For the source row this matters
        // most: a camera with the right code replaces the one before it, a camera with a wrong
        // code must not.
        QTest::qWait(100);
        QCOMPARE(camera.count("viewer-joined"), 0);
        QCOMPARE(camera.count("closed"), 0);
    }

    void nothingPassesBeforeRegistration()
    {
        const ServerApi api(_cloud->httpBase());
        QVERIFY(await(api.allocateStream(Json::object(), _code, std::nullopt, std::nullopt, "eu", _streamId)));
        Peer camera(_cloud->relayUrl(), newUuidV4());
        QVERIFY(camera.join(_code, Json::object(), "source", _streamId));
        // A bare socket can send without registering, which SignalingClient would do on
        // connecting.
        QWebSocket raw;
        QSignalSpy texts(&raw, &QWebSocket::textMessageReceived);
        raw.open(QUrl(_cloud->relayUrl()));
        QTRY_COMPARE(raw.state(), QAbstractSocket::ConnectedState);
        // The stream exists and has a camera, so the lack of a registration is what holds this
        // message back.
        raw.sendTextMessage(QStringLiteral(R"({"type":"answer","streamId":"%1","target":"x"})").arg(_streamId));
        raw.sendTextMessage(QStringLiteral("not json"));
        // Messages on one socket keep their order, so the answer was dealt with before this reply.
        // As the reply is the first text received, the answer itself was dropped without one.
        QTRY_COMPARE(texts.size(), 1);
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral(R"({"type":"error","message":"invalid json"})"));
        QCOMPARE(raw.state(), QAbstractSocket::ConnectedState); // bad JSON does not cost the socket
        QCOMPARE(camera.count("answer"), 0);
    }

    void waitingViewersAndARenewedCamera()
    {
        const ServerApi api(_cloud->httpBase());
        QVERIFY(await(api.allocateStream(Json::object(), _code, std::nullopt, std::nullopt, "eu", _streamId)));
        const QString viewerId = newUuidV4();
        Peer viewer(_cloud->relayUrl(), viewerId);
        // A viewer may register while the stream has no camera yet. It is announced once one
        // arrives.
        QVERIFY(viewer.join(_code, Json { { "deviceName", "Early" } }, "viewer", _streamId));

        Peer camera(_cloud->relayUrl(), newUuidV4());
        QVERIFY(camera.join(_code, Json::object(), "source", _streamId));
        QCOMPARE(text(camera.next("viewer-joined"), "clientId"), viewerId); // announced on arrival

        // A renewal: the camera registers again on a new socket; its viewers stay connected and are announced.
        Peer renewed(_cloud->relayUrl(), newUuidV4());
        QVERIFY(renewed.join(_code, Json::object(), "source", _streamId));
        QCOMPARE(text(renewed.next("viewer-joined"), "clientId"), viewerId);
        QVERIFY(camera.waitFor("closed"));
        // The old camera leaves after the new one has taken over, so its end must not reach the
        // viewer as source-left.
        QVERIFY(settle(camera.client.close()));
        renewed.client.send(Json { { "type", "status" } });
        QCOMPARE(text(viewer.next("status"), "from"), renewed.client.clientId());
        QCOMPARE(viewer.count("source-left"), 0);

        // The same viewer on a second socket replaces the first: left, then joined again.
        Peer again(_cloud->relayUrl(), viewerId);
        QVERIFY(again.join(_code, Json::object(), "viewer", _streamId));
        QCOMPARE(text(renewed.next("viewer-left"), "clientId"), viewerId);
        QCOMPARE(text(renewed.next("viewer-joined"), "clientId"), viewerId);
        QVERIFY(viewer.waitFor("closed"));
        // count() does not wait, so the replaced socket gets time to end and cause a second
        // viewer-left, if it were going to.
        QTest::qWait(100);
        QCOMPARE(renewed.count("viewer-left"), 1); // the old socket's end changes nothing more
    }

    void inputIsBounded()
    {
        const ServerApi api(_cloud->httpBase());
        QVERIFY(await(api.allocateStream(Json::object(), _code, std::nullopt, std::nullopt, "eu", _streamId)));

        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(_cloud->httpBase() + "/api/streams/" + _streamId + "/events?code=" + _code));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // The code is right and the JSON is valid, so the size of the body, a little over
        // 2,097,152 bytes, is the one reason to refuse it.
        const QByteArray huge
            = dumpJson(Json { { "type", "x" }, { "data", { { "pad", std::string(2 * 1024 * 1024, 'a') } } } }).toUtf8();
        std::unique_ptr<QNetworkReply> reply(network.post(request, huge));
        QTRY_VERIFY(reply->isFinished());
        // Also holds when the server drops the connection without a reply: the attribute is then
        // missing and toInt() gives 0.
        QVERIFY(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200);
        QVERIFY(await(api.activity(_code, _streamId)).isEmpty());

        Peer camera(_cloud->relayUrl(), newUuidV4());
        QVERIFY(camera.join(_code, Json::object(), "source", _streamId));
        Peer viewer(_cloud->relayUrl(), newUuidV4());
        QVERIFY(viewer.join(_code, Json::object(), "viewer", _streamId));
        // A still frame of a few hundred kilobytes passes; a message beyond the limit costs only its sender.
        const std::string frame(600 * 1024, 'A');
        // Several of them: a relay socket is not held to the HTTP request limit.
        for (int i = 0; i < 4; ++i) {
            // One frame is 614,400 bytes and four make 2,457,600, more than the body refused
            // above. A limit on the sum per socket would show here, and waiting for each frame
            // ties a loss to its round.
            camera.client.send(Json {
                { "type", "fallback-frame" }, { "image", frame }, { "target", toStdString(viewer.client.clientId()) } });
            QCOMPARE(viewer.next("fallback-frame")["image"].get<std::string>().size(), frame.size());
        }
        // The viewer loses its socket and the camera hears of it as an ordinary viewer-left, while
        // the message is not passed on. The stream itself can still be looked up afterwards.
        viewer.client.send(Json { { "type", "answer" }, { "pad", std::string(2 * 1024 * 1024, 'b') } });
        QVERIFY(viewer.waitFor("closed"));
        QVERIFY(camera.waitFor("viewer-left"));
        QCOMPARE(camera.count("answer"), 0);
        QVERIFY(await(api.streamRoute(Json::object(), _code, _streamId)));
    }

private:
    std::unique_ptr<CloudStandIn> _cloud;
    QString _streamId;
    QString _code;
};

QTEST_GUILESS_MAIN(TestCloudStandIn)
#include "tst_cloud_stand_in.moc"
