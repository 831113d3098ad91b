/*
 * Tests CustomWhipPublisher from start to stop: it posts an offer, applies the answer and later
 * deletes the resource the server named. PeerMaker supplies the factory for a FakePeer, whose
 * shared Record outlives the peer, and LoopbackHttpServer keeps the requests, so a test can
 * inspect both sides afterwards. start and stop return futures, and outcome turns each into an
 * error text while it keeps the event loop running. The failure tests use sockets that accept and
 * stay mute, or ports nobody listens on, with limits short enough to wait out.
 */
#include <QFutureWatcher>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "services/connectivity/custom_whip_publisher.h"
#include "services/connectivity/whip_error.h"
#include "support/loopback_http_server.h"

// The HTTP side of WHIP against a real server on loopback. The peer connection is a stand-in that hands out a
// fixed offer and reports gathering when told to; it records the answer it is given and whether it was closed.
class TestCustomWhipPublisher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so request counts start from
    // zero every time.
    void init();
    void publishesTheOfferAndDeletesTheResource_data();
    void publishesTheOfferAndDeletesTheResource();
    void refusedOrSilentServersFailTheStart_data();
    void refusedOrSilentServersFailTheStart();
    void offerWaitsForGatheringAtMostTheLimit();
    void emptyOfferIsNeverPosted();
    void failedDeleteIsOnlyLogged_data();
    void failedDeleteIsOnlyLogged();
    void secondStartEndsTheFirstPublication();
    void stopDuringStartAbandonsIt();

private:
    std::unique_ptr<LoopbackHttpServer> _server;
};

namespace {

const QString kOffer = QStringLiteral("v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=sendonly\r\n");
// Differs from kOffer by one candidate line, which lets a test tell from the POST body whether
// gathering had finished.
const QString kGathered = kOffer + QStringLiteral("a=candidate:1 1 UDP 2122252543 10.0.0.2 40000 typ host\r\n");
const QByteArray kAnswer = "v=0\r\no=- 2 1 IN IP4 0.0.0.0\r\ns=-\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=recvonly\r\n";

class FakePeer : public WhipPeerConnection
{
public:
    // Shared between the test and the peer, because the publisher owns the peer and may destroy it
    // before the test looks at the results.
    struct Record
    {
        QString answer;
        bool closed = false;
        int offers = 0;
    };

    FakePeer(std::shared_ptr<Record> record, QString offer, bool gatheringCompletes)
        : _record(std::move(record)), _offer(std::move(offer)), _gatheringCompletes(gatheringCompletes)
    {
    }

    // Signals from later turns of the event loop, as a real connection would, so the caller has
    // returned before offerCreated arrives. The timers use the peer as context and are dropped
    // with it.
    void createSendOnlyOffer() override
    {
        ++_record->offers;
        QTimer::singleShot(0, this, [this] {
            Q_EMIT offerCreated(_offer);
            if (_gatheringCompletes)
                QTimer::singleShot(20, this, [this] {
                    // Set before the signal, so that a slot reading localDescriptionSdp() already
                    // gets the version with the candidate.
                    _gathered = true;
                    Q_EMIT gatheringCompleted();
                });
        });
    }
    // Once gathered, this is kGathered whatever offer was passed in. A test with an offer of its
    // own must therefore keep gatheringCompletes false, or its text is replaced.
    QString localDescriptionSdp() const override { return _gathered ? kGathered : _offer; }
    bool isGatheringComplete() const override { return _gathered; }
    void applyAnswer(const QString &sdp) override
    {
        // Recorded before it is judged, so a test can see the answer even if it is then rejected
        // for not starting with "v=0".
        _record->answer = sdp;
        QTimer::singleShot(0, this, [this, sdp] {
            if (sdp.startsWith(QLatin1String("v=0")))
                Q_EMIT answerApplied();
            else
                Q_EMIT failed(QStringLiteral("answer is not SDP"));
        });
    }
    void close() override { _record->closed = true; }

private:
    std::shared_ptr<Record> _record;
    QString _offer;
    bool _gatheringCompletes;
    bool _gathered = false;
};

struct PeerMaker
{
    std::shared_ptr<FakePeer::Record> record = std::make_shared<FakePeer::Record>();
    QString offer = kOffer;
    bool gatheringCompletes = true;

    // The offer and the gathering flag are copied here, so changes made to the PeerMaker after
    // this call have no effect on the factory. The record is shared instead, and stays the one the
    // test holds.
    CustomWhipPublisher::PeerFactory factory() const
    {
        return [record = record, offer = offer, gathering = gatheringCompletes] {
            return std::make_unique<FakePeer>(record, offer, gathering);
        };
    }
};

// Waits for `future` and gives its error text, or "" on success.
QString outcome(QFuture<void> future, int timeoutMs = 5000)
{
    // The wait goes through the event loop, which the publisher, the fake peer's timers and the
    // sockets need in order to move on.
    QFutureWatcher<void> watcher;
    watcher.setFuture(future);
    // Returns early on a time-out, because waitForFinished() below would then block this thread
    // and the loop with it.
    if (!watcher.isFinished() && !QTest::qWaitFor([&] { return watcher.isFinished(); }, timeoutMs))
        return QStringLiteral("<still running>");
    try {
        // The future has finished by now; the call is made because it rethrows the exception
        // stored in it. Errors other than WhipError are not caught here.
        future.waitForFinished();
    } catch (const WhipError &error) {
        return error.message();
    }
    return QString();
}

QHttpServerResponse created(const QByteArray &location)
{
    QHttpServerResponse response("application/sdp", kAnswer, QHttpServerResponse::StatusCode::Created);
    // A null value omits the header, whereas an empty but non-null one would send it without
    // content.
    if (!location.isNull())
        response.setHeader("Location", location);
    return response;
}

// Global because a Qt message handler is a plain function pointer and cannot carry any state.
QList<QString> capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages.append(message);
}

} // namespace

void TestCustomWhipPublisher::init()
{
    _server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(_server->start());
}

void TestCustomWhipPublisher::publishesTheOfferAndDeletesTheResource_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("resourcePath"); // empty: no resource, no DELETE

    QTest::newRow("no token, 201, absolute path") << QString() << QByteArray() << 201 << QByteArray("/res/1")
                                                  << QStringLiteral("/res/1");
    // A blank token counts as none, so no Authorization header is expected. The location is
    // trimmed and resolved against the publish URL: "session/7" replaces the last segment of
    // /live/cam/whip and gives /live/cam/session/7.
    QTest::newRow("blank token, 200, relative path") << QStringLiteral("   ") << QByteArray() << 200
                                                     << QByteArray("  session/7  ") << QStringLiteral("/live/cam/session/7");
    // Only the outer blanks go; the one inside the token stays.
    QTest::newRow("token trimmed, 201") << QStringLiteral("  tok en  ") << QByteArray("Bearer tok en") << 201
                                        << QByteArray("/res/2") << QStringLiteral("/res/2");
    // Any status in the 200 range has to pass, not just 200 and 201. Without a Location there is
    // nothing to delete later.
    QTest::newRow("299 without location") << QStringLiteral("tok") << QByteArray("Bearer tok") << 299 << QByteArray()
                                          << QString();
}

void TestCustomWhipPublisher::publishesTheOfferAndDeletesTheResource()
{
    QFETCH(QString, token);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    QFETCH(QByteArray, location);
    QFETCH(QString, resourcePath);

    // The handler refers to this function's locals, which is fine because init() replaces the
    // server before the next row.
    _server->setHandler([&](const QHttpServerRequest &request) {
        if (request.method() == QHttpServerRequest::Method::Delete)
            return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
        QHttpServerResponse response("application/sdp", kAnswer, QHttpServerResponse::StatusCode(status));
        if (!location.isNull())
            response.setHeader("Location", location);
        return response;
    });
    PeerMaker peer;
    CustomWhipPublisher publisher;
    const QUrl publishUrl = _server->httpUrl(QStringLiteral("/live/cam/whip"));
    QCOMPARE(outcome(publisher.start(token, peer.factory(), publishUrl)), QString());

    QCOMPARE(_server->requests().size(), 1);
    const LoopbackHttpServer::Request &post = _server->requests().first();
    QCOMPARE(post.method, QHttpServerRequest::Method::Post);
    QCOMPARE(post.path, QStringLiteral("/live/cam/whip"));
    QCOMPARE(post.headers.value("content-type"), QByteArray("application/sdp"));
    QCOMPARE(post.headers.value("accept"), QByteArray("application/sdp"));
    QCOMPARE(post.headers.value("authorization"), authorization);
    // value() gives an empty array for a missing header as well, so this second check is what
    // rules out a header sent empty.
    QCOMPARE(post.headers.contains("authorization"), !authorization.isEmpty());
    QCOMPARE(QString::fromUtf8(post.body), kGathered); // the local description, with its candidates
    QCOMPARE(peer.record->answer, QString::fromUtf8(kAnswer));
    // The URL is available while the publication runs and is gone again after stop().
    QCOMPARE(publisher.resourceUrl().has_value(), !resourcePath.isEmpty());
    if (!resourcePath.isEmpty())
        QCOMPARE(publisher.resourceUrl()->path(), resourcePath);

    QCOMPARE(outcome(publisher.stop()), QString());
    QVERIFY(peer.record->closed);
    QVERIFY(!publisher.hasPeerConnection());
    // With no resource known, stop() must send nothing: the POST remains the single request.
    if (resourcePath.isEmpty()) {
        QCOMPARE(_server->requests().size(), 1);
        return;
    }
    QCOMPARE(_server->requests().size(), 2);
    const LoopbackHttpServer::Request &deletion = _server->requests().last();
    QCOMPARE(deletion.method, QHttpServerRequest::Method::Delete);
    QCOMPARE(deletion.path, resourcePath);
    // The resource is on the same origin as the publish URL, so the token goes along with the
    // DELETE.
    QCOMPARE(deletion.headers.value("authorization"), authorization);
    QVERIFY(deletion.body.isEmpty());
    QVERIFY(!publisher.resourceUrl());
}

void TestCustomWhipPublisher::refusedOrSilentServersFailTheStart_data()
{
    QTest::addColumn<int>("status"); // 0: a server that accepts the connection and never answers; -1: no server
    QTest::addColumn<QString>("error");

    QTest::newRow("401") << 401 << QStringLiteral("Custom streaming server rejected WHIP publish: 401");
    QTest::newRow("500") << 500 << QStringLiteral("Custom streaming server rejected WHIP publish: 500");
    // The handler adds a Location to the refusal, so a client that followed redirects would send a
    // second request and break the count at the end.
    QTest::newRow("redirect is not followed") << 307 << QStringLiteral("Custom streaming server rejected WHIP publish: 307");
    // The 0.3 seconds are the 300 ms publish limit set in the test for this row; the two have to
    // change together.
    QTest::newRow("no answer") << 0 << QStringLiteral("Custom streaming server did not answer within 0.3 seconds");
    QTest::newRow("nobody listening") << -1
                                      << QStringLiteral("Custom streaming server could not be reached (ConnectionRefusedError)");
}

void TestCustomWhipPublisher::refusedOrSilentServersFailTheStart()
{
    QFETCH(int, status);
    QFETCH(QString, error);

    QTcpServer silent;
    // Plain pointers suffice, because the sockets are children of the QTcpServer, which deletes
    // them. Their number shows how many connections came in.
    std::vector<QTcpSocket *> held;
    // The code in the query and the token passed to start() are marker texts, searched for later
    // in everything that was logged.
    QUrl url = _server->httpUrl(QStringLiteral("/whip?code=pairing-code"));
    if (status == 0) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        connect(&silent, &QTcpServer::newConnection, &silent, [&] { held.push_back(silent.nextPendingConnection()); });
        url.setPort(silent.serverPort());
    } else if (status < 0) {
        // Listening for a moment yields a port that was free; closing it again makes a connection
        // there fail at once.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url.setPort(closed.serverPort()); // closed again when it goes out of scope
    }
    _server->setHandler([&](const QHttpServerRequest &) {
        QHttpServerResponse response(QByteArray("no"), QHttpServerResponse::StatusCode(status));
        // A refused publish must not adopt this location, which the check on resourceUrl()
        // confirms.
        response.setHeader("Location", "/res/refused");
        return response;
    });

    capturedMessages.clear();
    // From here until the old handler is put back, log output goes to the list and is not printed.
    QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    PeerMaker peer;
    CustomWhipPublisher publisher;
    // Only the silent server is waited out; a server that answers has the usual time, as a loaded machine may take
    // longer than the short wait to deliver its answer.
    publisher.setLimits({50, status == 0 ? 300 : CustomWhipPublisher::Limits().publishMs, 300});
    QCOMPARE(outcome(publisher.start(QStringLiteral("secret-token"), peer.factory(), url)), error);
    // The peer stays until the next stop, and nothing is left to delete.
    QVERIFY(publisher.hasPeerConnection());
    QVERIFY(!peer.record->closed);
    QVERIFY(!publisher.resourceUrl());
    QCOMPARE(outcome(publisher.stop()), QString());
    QVERIFY(peer.record->closed);
    qInstallMessageHandler(previous);
    for (const QString &message : capturedMessages)
        QVERIFY2(!message.contains(QLatin1String("secret-token")) && !message.contains(QLatin1String("pairing-code")),
                 qPrintable(message));
    // For the silent and the closed port the URL points away from _server, so it must have seen
    // nothing.
    QCOMPARE(_server->requests().size(), status > 0 ? 1 : 0);
}

void TestCustomWhipPublisher::offerWaitsForGatheringAtMostTheLimit()
{
    _server->setHandler([](const QHttpServerRequest &) { return created("/res/1"); });
    PeerMaker peer;
    // The peer never reports the end of gathering, so only the 400 ms limit can release the offer.
    peer.gatheringCompletes = false;
    CustomWhipPublisher publisher;
    // The limits are, in order, for gathering, for the publish request and for the DELETE, in
    // milliseconds.
    publisher.setLimits({400, 2000, 2000});
    QElapsedTimer elapsed;
    elapsed.start();
    QFuture<void> started = publisher.start(QString(), peer.factory(), _server->httpUrl(QStringLiteral("/whip")));
    // 250 ms is past the creation of the offer but short of the limit, so a POST sent too early
    // would be noticed here.
    QTest::qWait(250);
    QCOMPARE(_server->requests().size(), 0); // still gathering
    QCOMPARE(outcome(started), QString());
    QVERIFY(elapsed.elapsed() >= 400);
    QCOMPARE(QString::fromUtf8(_server->requests().first().body), kOffer); // without candidates: none were gathered
}

void TestCustomWhipPublisher::emptyOfferIsNeverPosted()
{
    PeerMaker peer;
    // Blanks and line breaks only: the text has a length, yet must count as empty.
    peer.offer = QStringLiteral(" \r\n ");
    peer.gatheringCompletes = false; // the local description stays as blank as the offer
    CustomWhipPublisher publisher;
    publisher.setLimits({50, 2000, 2000});
    QCOMPARE(outcome(publisher.start(QStringLiteral("tok"), peer.factory(), _server->httpUrl(QStringLiteral("/whip")))),
             QStringLiteral("Custom streaming server offer was empty"));
    // The error has to come before any request, which is why no handler is set in this test.
    QCOMPARE(_server->requests().size(), 0);
}

void TestCustomWhipPublisher::failedDeleteIsOnlyLogged_data()
{
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("logged");
    QTest::newRow("500") << true << QStringLiteral("Velmora custom WHIP stop failed: HTTP status 500");
    QTest::newRow("no answer") << false << QStringLiteral("Velmora custom WHIP stop failed: no answer within 300 ms");
}

void TestCustomWhipPublisher::failedDeleteIsOnlyLogged()
{
    QFETCH(bool, answers);
    QFETCH(QString, logged);

    // The resource lives on a second server that fails or never answers the DELETE.
    QTcpServer silent;
    std::vector<QTcpSocket *> held;
    LoopbackHttpServer failing;
    QUrl resource;
    if (answers) {
        QVERIFY(failing.start());
        failing.setHandler([](const QHttpServerRequest &) {
            return QHttpServerResponse(QHttpServerResponse::StatusCode::InternalServerError);
        });
        resource = failing.httpUrl(QStringLiteral("/res/9"));
    } else {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        connect(&silent, &QTcpServer::newConnection, &silent, [&] { held.push_back(silent.nextPendingConnection()); });
        resource = QUrl(QStringLiteral("http://127.0.0.1:%1/res/9").arg(silent.serverPort()));
    }
    // The Location is an absolute URL with another port, so the resource belongs to another origin
    // than the publish URL.
    _server->setHandler([&](const QHttpServerRequest &) { return created(resource.toEncoded()); });

    PeerMaker peer;
    CustomWhipPublisher publisher;
    // Only the silent DELETE is waited out; the failing server's answer has the usual time.
    const CustomWhipPublisher::Limits usual;
    publisher.setLimits({50, usual.publishMs, answers ? usual.stopMs : 300});
    QCOMPARE(outcome(publisher.start(QStringLiteral("tok"), peer.factory(), _server->httpUrl(QStringLiteral("/whip")))),
             QString());
    // Must be registered before stop(). The test fails if this exact debug message does not
    // appear, so the line both silences the log and checks it; the 300 ms in one row is the stop
    // limit set above.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(logged));
    // The failed DELETE does not reach the caller: stop() succeeds and still closes the peer.
    QCOMPARE(outcome(publisher.stop()), QString());
    QVERIFY(peer.record->closed);
    if (answers) {
        QCOMPARE(failing.requests().size(), 1);
        QVERIFY(!failing.requests().first().headers.contains("authorization")); // another origin: no token
    }
}

void TestCustomWhipPublisher::secondStartEndsTheFirstPublication()
{
    int next = 0;
    _server->setHandler([&](const QHttpServerRequest &request) {
        if (request.method() == QHttpServerRequest::Method::Delete)
            return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
        // Only a POST advances the counter, so the publications get /res/1 and /res/2 whatever
        // DELETE comes between them.
        return created("/res/" + QByteArray::number(++next));
    });
    PeerMaker first;
    PeerMaker second;
    CustomWhipPublisher publisher;
    QCOMPARE(outcome(publisher.start(QString(), first.factory(), _server->httpUrl(QStringLiteral("/whip")))), QString());
    // There is no stop() in between; starting again has to end the first publication by itself.
    QCOMPARE(outcome(publisher.start(QString(), second.factory(), _server->httpUrl(QStringLiteral("/whip")))), QString());

    QCOMPARE(_server->requests().size(), 3);
    // The order matters: the old resource is deleted before the new offer is posted, so the server
    // does not hold both at once.
    QCOMPARE(_server->requests()[1].method, QHttpServerRequest::Method::Delete);
    QCOMPARE(_server->requests()[1].path, QStringLiteral("/res/1"));
    QCOMPARE(_server->requests()[2].method, QHttpServerRequest::Method::Post);
    QVERIFY(first.record->closed);
    QVERIFY(!second.record->closed);
    // Still the second resource, so cleaning up the first did not clear what the new start had
    // stored.
    QCOMPARE(publisher.resourceUrl()->path(), QStringLiteral("/res/2"));
}

void TestCustomWhipPublisher::stopDuringStartAbandonsIt()
{
    QTcpServer silent;
    std::vector<QTcpSocket *> held;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    connect(&silent, &QTcpServer::newConnection, &silent, [&] { held.push_back(silent.nextPendingConnection()); });
    PeerMaker peer;
    CustomWhipPublisher publisher;
    QFuture<void> started = publisher.start(QString(), peer.factory(),
                                            QUrl(QStringLiteral("http://127.0.0.1:%1/whip").arg(silent.serverPort())));
    // Waits for the connection, so that stop() meets a start in progress and not one still waiting
    // for its offer.
    QTRY_COMPARE(held.size(), size_t(1)); // the POST is under way
    QCOMPARE(outcome(publisher.stop()), QString());
    // The pending start must finish with an error of its own. If stop() left it open, outcome
    // would give "<still running>" after 5 seconds.
    QCOMPARE(outcome(started), QStringLiteral("Custom streaming publish was stopped"));
    QVERIFY(peer.record->closed);
    // No answer ever came, so there is no location to keep or delete.
    QVERIFY(!publisher.resourceUrl());
}

QTEST_GUILESS_MAIN(TestCustomWhipPublisher)
#include "tst_custom_whip_publisher.moc"
