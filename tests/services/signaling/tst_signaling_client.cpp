#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocketServer>
#include <QtTest>

#include "services/signaling/signaling_client.h"
#include "support/refusing_port.h"

using namespace std::chrono_literals;

namespace {

/// A WebSocket server on 127.0.0.1 that records what its one client sends.
class RecordingRelay : public QObject
{
public:
    RecordingRelay()
        : _server(QStringLiteral("test"), QWebSocketServer::NonSecureMode)
    {
        _server.listen(QHostAddress::LocalHost, 0);
        connect(&_server, &QWebSocketServer::newConnection, this, [this] {
            // Set only once the event loop has delivered the new connection, which may be after
            // the client's connect future finished; tests wait for it, or for a first text, before
            // using socket().
            _socket = _server.nextPendingConnection();
            connect(
                _socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) { texts.append(text); });
            connect(_socket, &QWebSocket::disconnected, this, [this] { disconnected = true; });
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/ws").arg(_server.serverPort()); }
    QWebSocket *socket() const { return _socket; }

    QStringList texts;
    bool disconnected = false;

private:
    QWebSocketServer _server;
    QWebSocket *_socket = nullptr;
};

struct EventLog
{
    explicit EventLog(SignalingClient &client)
    {
        QObject::connect(
            &client, &SignalingClient::eventReceived, [this](const Json &event) { events.push_back(event); });
    }
    QStringList types() const
    {
        QStringList list;
        for (const Json &event : events)
            list.append(QString::fromStdString(event.value("type", "")));
        return list;
    }
    // at() throws when there are too few events, so tests check types() first.
    QString message(int i) const { return QString::fromStdString(events.at(i).value("message", "")); }
    std::vector<Json> events;
};

// Tells only that the future finished, with a result or an error; the deadline keeps a hanging
// client from blocking the run.
bool settle(const QFuture<void> &future)
{
    QDeadlineTimer deadline(kTestWaitBackstopMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.isFinished();
}

} // namespace

class TestSignalingClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void registersOnceOpen()
    {
        RecordingRelay relay;
        SignalingClient client(relay.url(), QStringLiteral("c1"));
        EventLog log(client);
        QFuture<void> connected = client.connect("k", Json { { "deviceName", "Phone" } }, "viewer", "s");
        QVERIFY(settle(connected));
        // The future can finish before the relay has read the registration, so the arrival is
        // waited for separately.
        QTRY_COMPARE(relay.texts.size(), 1);
        QCOMPARE(relay.texts.at(0),
            QStringLiteral(R"({"type":"register","streamId":"s","role":"viewer","clientId":"c1","code":"k",)"
                           R"("metadata":{"deviceName":"Phone"},"from":"c1"})"));
        QVERIFY(log.events.empty());
    }

    void sendStampsFrom_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        QTest::newRow("appended last") << R"({"type":"talk-state","active":true})"
                                       << R"({"type":"talk-state","active":true,"from":"c1"})";
        // The caller's value x is replaced by the client's own id, but the key stays first: from
        // is set, not removed and added again.
        QTest::newRow("existing from keeps its place") << R"({"from":"x","type":"y"})"
                                                       << R"({"from":"c1","type":"y"})";
        QTest::newRow("nested keys untouched")
            << R"({"type":"candidate","target":"v","candidate":{"candidate":"a","sdpMid":null,"sdpMLineIndex":0}})"
            << R"({"type":"candidate","target":"v","candidate":{"candidate":"a","sdpMid":null,"sdpMLineIndex":0},"from":"c1"})";
    }

    void sendStampsFrom()
    {
        QFETCH(QString, message);
        QFETCH(QString, written);
        RecordingRelay relay;
        SignalingClient client(relay.url(), QStringLiteral("c1"));
        QVERIFY(settle(client.connect("k", Json::object(), "source", "s")));
        // The registration has to be in first, so that the message under test is at index 1.
        QTRY_COMPARE(relay.texts.size(), 1);
        client.send(Json::parse(message.toStdString()));
        QTRY_COMPARE(relay.texts.size(), 2);
        QCOMPARE(relay.texts.at(1), written);
    }

    void closeSaysLeaveOnceAndEmitsNothingAfter()
    {
        RecordingRelay relay;
        SignalingClient client(relay.url(), QStringLiteral("c1"));
        EventLog log(client);
        QVERIFY(settle(client.connect("k", Json::object(), "viewer", "s")));
        QTRY_COMPARE(relay.texts.size(), 1);

        // The frame is sent but the event loop doesn't run before close(), so it is still unread
        // when the client shuts down and must not become an event.
        relay.socket()->sendTextMessage(QStringLiteral(R"({"type":"status"})"));
        QFuture<void> first = client.close();
        // A second close() must finish as well without another leave, and a message sent after
        // close() is dropped: past the registration the relay sees a single text.
        QFuture<void> second = client.close();
        client.send(Json { { "type", "talk-state" } });
        QVERIFY(settle(first));
        QVERIFY(settle(second));
        QTRY_VERIFY(relay.disconnected);
        QCOMPARE(relay.texts.mid(1), QStringList { QStringLiteral(R"({"type":"leave","from":"c1"})") });
        QVERIFY(client.isClosed());
        QTest::qWait(50); // anything still in flight from the server must not surface
        QVERIFY2(log.events.empty(), qPrintable(log.types().join(',')));
    }

    void handshakeThatNeverFinishes()
    {
        QTcpServer silent;
        // The system completes the TCP connection, but no answer to the upgrade request ever
        // comes, so only the open timeout can end the wait.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QByteArray received;
        QTcpSocket *accepted = nullptr;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            accepted = silent.nextPendingConnection();
            connect(accepted, &QTcpSocket::readyRead, this, [&] { received += accepted->readAll(); });
        });
        QCOMPARE(SignalingClient::kOpenTimeout, 8000ms);
        SignalingClient client(QStringLiteral("ws://127.0.0.1:%1/ws").arg(silent.serverPort()), QStringLiteral("c1"));
        client.setOpenTimeout(200ms);
        EventLog log(client);
        QFuture<void> connected = client.connect("k", Json::object(), "viewer", "s");
        // Finishes when the 200 ms are over; the failure itself is told by the single error event.
        QVERIFY(settle(connected));
        QCOMPARE(log.types(), QStringList { "error" });
        QVERIFY2(log.message(0).startsWith("WebSocket connection failed: "), qPrintable(log.message(0)));
        QVERIFY(received.startsWith("GET /ws HTTP/1.1")); // it did ask for the upgrade...
        QVERIFY(!received.contains("register")); // ...and registered nowhere
        client.send(Json { { "type", "talk-state" } });
        QVERIFY(!client.isClosed()); // a failed connect leaves close() to the owner
        QVERIFY(settle(client.close()));
        // Closing must also let go of the half-open connection, which shows as the server's socket
        // leaving the connected state.
        QTRY_VERIFY(accepted && accepted->state() != QAbstractSocket::ConnectedState);
        QCOMPARE(log.events.size(), size_t(1));
    }

    void closeWhileOpening()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QByteArray received;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *accepted = silent.nextPendingConnection();
            connect(accepted, &QTcpSocket::readyRead, this, [&received, accepted] { received += accepted->readAll(); });
        });
        SignalingClient client(QStringLiteral("ws://127.0.0.1:%1/ws").arg(silent.serverPort()), QStringLiteral("c1"));
        client.setOpenTimeout(200ms);
        EventLog log(client);
        QFuture<void> connected = client.connect("k", Json::object(), "viewer", "s");
        // Waits for the upgrade request, so close() falls in the middle of the handshake rather
        // than before it.
        QTRY_VERIFY(!received.isEmpty());
        QVERIFY(settle(client.close()));
        QVERIFY(connected.isFinished()); // the owner's wait ends with the close
        QTest::qWait(300); // past the open limit: no late error either
        QVERIFY2(log.events.empty(), qPrintable(log.types().join(',')));
        // Nobody was registered, so there is nothing to leave: only the upgrade request may have
        // been sent.
        QVERIFY(!received.contains("register") && !received.contains("leave"));
    }

    void refusedConnection()
    {
        const RefusingPort refusing;
        SignalingClient client(QStringLiteral("ws://127.0.0.1:%1/ws").arg(refusing.port()), QStringLiteral("c1"));
        EventLog log(client);
        QVERIFY(settle(client.connect("k", Json::object(), "viewer", "s")));
        QCOMPARE(log.types(), QStringList { "error" });
        QVERIFY2(log.message(0).startsWith("WebSocket connection failed: "), qPrintable(log.message(0)));
    }

    void malformedAddressReachesTheCaller_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        QTest::newRow("no scheme") << QStringLiteral("relay");
        QTest::newRow("broken") << QStringLiteral("ws://[::1");
    }

    void malformedAddressReachesTheCaller()
    {
        QFETCH(QString, address);
        SignalingClient client(address, QStringLiteral("c1"));
        EventLog log(client);
        QFuture<void> connected = client.connect("k", Json::object(), "viewer", "s");
        // No event loop has run yet: the address is rejected within connect() itself, and the
        // future carries the exception instead of an event.
        QVERIFY(connected.isFinished());
        QVERIFY_THROWS_EXCEPTION(SignalingError, connected.waitForFinished());
        QVERIFY(log.events.empty());
    }

    void serverFramesThatAreNotObjects()
    {
        RecordingRelay relay;
        SignalingClient client(relay.url(), QStringLiteral("c1"));
        EventLog log(client);
        QVERIFY(settle(client.connect("k", Json::object(), "viewer", "s")));
        QTRY_VERIFY(relay.socket());
        // A number beyond a double is refused as out of range, not as a syntax error; the reason must not raise.
        const QString deep = QString(100, u'[') + QString(100, u']');
        // Each of these six frames gives one error at its own index, 0 to 5, so message(4) is the
        // 1e400 and message(5) the nested list.
        for (const QString &text : { QStringLiteral("[1,2]"), QStringLiteral("not json"), QStringLiteral("42"),
                 QStringLiteral("{\"type\":"), QStringLiteral(R"({"type":"status","soundLevel":1e400})"), deep })
            relay.socket()->sendTextMessage(text);
        // The binary frame gives no event: frames keep their order, so one would have shown up
        // ahead of the offer.
        relay.socket()->sendBinaryMessage(QByteArray(R"({"type":"binary"})"));
        relay.socket()->sendTextMessage(QStringLiteral(R"({"type":"offer","zeta":1,"alpha":2})"));
        QTRY_COMPARE(log.events.size(), size_t(7));
        QCOMPARE(log.types(), (QStringList { "error", "error", "error", "error", "error", "error", "offer" }));
        for (int i = 0; i < 6; ++i)
            QVERIFY2(log.message(i).startsWith("Invalid server message: "), qPrintable(log.message(i)));
        QVERIFY2(log.message(4).contains("number overflow"), qPrintable(log.message(4)));
        QVERIFY2(log.message(5).contains("nested deeper than 64"), qPrintable(log.message(5)));
        // zeta still comes before alpha, so events keep the order in which the server wrote the
        // keys.
        QCOMPARE(dumpJson(log.events.back()), QStringLiteral(R"({"type":"offer","zeta":1,"alpha":2})"));
        // Unreadable frames are reported but must not end the connection.
        QVERIFY(!relay.disconnected);
    }

    void serverClosingIsReported()
    {
        RecordingRelay relay;
        SignalingClient client(relay.url(), QStringLiteral("c1"));
        EventLog log(client);
        QVERIFY(settle(client.connect("k", Json::object(), "viewer", "s")));
        QTRY_VERIFY(relay.socket());
        // A close by the server is an event of its own, unlike in
        // closeSaysLeaveOnceAndEmitsNothingAfter(), where the client ended the connection and
        // stays silent.
        relay.socket()->close();
        QTRY_VERIFY(log.types().contains("closed"));
        QCOMPARE(log.types().count("closed"), 1);
    }
};

QTEST_GUILESS_MAIN(TestSignalingClient)
#include "tst_signaling_client.moc"
