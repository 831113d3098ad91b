#include <sys/resource.h>

#include <glib.h>

#include <memory>
#include <vector>

#include <QTcpSocket>
#include <QtTest>

#include "lan_server_fixture.h"
#include "platform/descriptor_budget.h"

// What peers can hold of the LAN server: connections that never get anywhere, connections per address and in
// all, the process's file descriptors, and client frames that break the WebSocket rules. Loopback peers come
// from 127.0.0.x addresses of their own where a test needs several peers.
class TestLanServerBounds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void connectionsThatGetNowhereAreClosedAtTheDeadline_data();
    void connectionsThatGetNowhereAreClosedAtTheDeadline();
    void connectionsAreCappedPerAddress();
    void connectionsAreCappedInAll();
    void descriptorShortageRefusesConnectionsWithoutHarmingTheProcess();
    void unmaskedClientFrameClosesTheSocketWith1002_data();
    void unmaskedClientFrameClosesTheSocketWith1002();

private:
    std::unique_ptr<LanServerFixture> _lan;
    rlimit _savedLimit {};
};

namespace {

// Long enough for a loaded machine to open and register the viewer that must outlive it.
constexpr int kDeadlineMs = 1000;

QHostAddress loopback(int host)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(host));
}

QByteArray healthRequest()
{
    return "GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n";
}

QByteArray clientFrame(int opcode, const QByteArray &payload, bool masked)
{
    QByteArray bytes;
    bytes.append(char(0x80 | opcode));
    bytes.append(char((masked ? 0x80 : 0) | payload.size())); // payloads here stay below 126 bytes
    if (!masked)
        return bytes + payload;
    const char mask[4] = { 0x21, 0x43, 0x65, 0x07 };
    bytes.append(mask, 4);
    for (qsizetype i = 0; i < payload.size(); ++i)
        bytes.append(char(payload[i] ^ mask[i % 4]));
    return bytes;
}

QByteArray registerText(const char *clientId)
{
    return QByteArrayLiteral(R"({"type":"register","streamId":"s-1","role":"viewer","code":"c0de-1","clientId":")")
        + clientId + "\"}";
}

// One raw TCP connection from a chosen loopback address: what it received, whether the server closed it.
class RawPeer
{
public:
    RawPeer(quint16 port, int host, const QByteArray &onConnect = {})
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { closed = true; });
        QObject::connect(&socket, &QTcpSocket::connected, &socket, [this, onConnect] {
            connected = true;
            socket.write(onConnect);
        });
        socket.bind(loopback(host));
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    bool answered() const { return received.startsWith("HTTP/1.1 200"); }
    bool settled() const { return answered() || closed; }
    /// Waits for the answer or the end of the connection; true for an answer.
    bool waitAnswered()
    {
        return QTest::qWaitFor([this] { return settled(); }, kTestWaitBackstopMs) && answered();
    }
    bool waitClosed()
    {
        return QTest::qWaitFor([this] { return closed; }, kTestWaitBackstopMs);
    }

    /// The opening handshake of a WebSocket, up to the server's 101 answer (which is then dropped).
    bool upgrade()
    {
        if (!QTest::qWaitFor([this] { return connected; }, kTestWaitBackstopMs))
            return false;
        socket.write(RawHttpClient::upgradeRequest("/ws"));
        if (!QTest::qWaitFor([this] { return received.contains("\r\n\r\n"); }, kTestWaitBackstopMs)
            || !received.startsWith("HTTP/1.1 101"))
            return false;
        received.remove(0, received.indexOf("\r\n\r\n") + 4);
        return true;
    }

    /// Opcode and payload of each complete frame the server sent (server frames are never masked).
    QList<QPair<int, QByteArray>> frames() const
    {
        QList<QPair<int, QByteArray>> result;
        qsizetype at = 0;
        while (at + 2 <= received.size()) {
            qsizetype length = quint8(received[at + 1]) & 0x7F;
            qsizetype start = at + 2;
            if (length == 126) {
                if (start + 2 > received.size())
                    break;
                length = (quint8(received[start]) << 8) | quint8(received[start + 1]);
                start += 2;
            }
            if (start + length > received.size())
                break;
            result.append({ quint8(received[at]) & 0x0F, received.mid(start, length) });
            at = start + length;
        }
        return result;
    }

    QTcpSocket socket;
    QByteArray received;
    bool connected = false;
    bool closed = false;
};

} // namespace

void TestLanServerBounds::init()
{
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &_savedLimit) == 0);
    _lan = std::make_unique<LanServerFixture>();
    _lan->start();
}

void TestLanServerBounds::cleanup()
{
    _lan.reset();
    ::setrlimit(RLIMIT_NOFILE, &_savedLimit);
}

void TestLanServerBounds::connectionsThatGetNowhereAreClosedAtTheDeadline_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("webSocket");

    QTest::newRow("silent connection") << QByteArray() << false;
    QTest::newRow("request never finished") << QByteArray("GET /api/health HTTP/1.1\r\nHost: x\r\n") << false;
    QTest::newRow("body never finished")
        << QByteArray("POST /api/streams/s-1/events?code=c0de-1 HTTP/1.1\r\nContent-Length: 50\r\n\r\n{") << false;
    QTest::newRow("idle after an answered request") << healthRequest() << false;
    QTest::newRow("viewer socket that never registers") << QByteArray() << true;
    QTest::newRow("viewer socket that only chats")
        << clientFrame(0x1, R"({"type":"answer","sdp":"x"})", true) + clientFrame(0x9, "ping", true) << true;
}

void TestLanServerBounds::connectionsThatGetNowhereAreClosedAtTheDeadline()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, webSocket);
    _lan->server.setConnectionDeadline(kDeadlineMs);
    _lan->start();

    // A registered viewer on the same address outlives the deadline.
    LanViewerClient viewer(_lan->port());
    QVERIFY(viewer.waitOpen());
    QCOMPARE(viewer.registerAs(QStringLiteral("v-stays"))["type"], Json("registered"));

    RawPeer peer(_lan->port(), 1, webSocket ? QByteArray() : sent);
    if (webSocket) {
        QVERIFY(peer.upgrade());
        peer.socket.write(sent);
    }
    QVERIFY(peer.waitClosed());
    if (webSocket) {
        const auto frames = peer.frames();
        QVERIFY(!frames.isEmpty());
        QCOMPARE(frames.last().first, 0x8);
        QCOMPARE(frames.last().second.left(2), QByteArray("\x03\xf0", 2)); // 1008, as the cloud relay closes
    }
    QVERIFY(!viewer.closed);
    QCOMPARE(_lan->server.viewerIds(), QStringList { QStringLiteral("v-stays") });
}

void TestLanServerBounds::connectionsAreCappedPerAddress()
{
    // A browser's connections and a viewer socket, and a few reconnects, from one address: all served.
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < LanHttpServer::kMaxConnectionsPerAddress; ++i)
        peers.push_back(std::make_unique<RawPeer>(_lan->port(), 2, healthRequest()));
    for (const auto &peer : peers)
        QVERIFY(peer->waitAnswered());

    // One more from that address is closed unanswered; another address is served as before.
    RawPeer extra(_lan->port(), 2, healthRequest());
    QVERIFY(extra.waitClosed());
    QCOMPARE(extra.received, QByteArray());
    RawPeer other(_lan->port(), 3, healthRequest());
    QVERIFY(other.waitAnswered());

    // A connection that has gone makes room again, a viewer socket too.
    for (int i = 0; i < LanHttpServer::kMaxConnectionsPerAddress + 8; ++i) {
        _lan->nextWindow(); // viewer sockets are rate limited per address
        LanViewerClient viewer(_lan->port());
        QVERIFY2(viewer.waitOpen(), qPrintable(QString::number(i)));
        QCOMPARE(viewer.registerAs(QStringLiteral("v-%1").arg(i))["type"], Json("registered"));
        viewer.close();
        QVERIFY(viewer.waitClosed());
    }
    RawPeer local(_lan->port(), 1, healthRequest());
    QVERIFY(local.waitAnswered());
    peers.front()->socket.abort();
    QTRY_VERIFY([&] {
        RawPeer again(_lan->port(), 2, healthRequest());
        return again.waitAnswered();
    }());
}

void TestLanServerBounds::connectionsAreCappedInAll()
{
    constexpr int kPerAddress = 8;
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < LanHttpServer::kMaxConnections; ++i)
        peers.push_back(std::make_unique<RawPeer>(_lan->port(), 10 + i / kPerAddress, healthRequest()));
    for (const auto &peer : peers)
        QVERIFY(peer->waitAnswered());

    RawPeer fresh(_lan->port(), 200, healthRequest());
    QVERIFY(fresh.waitClosed());
    QCOMPARE(fresh.received, QByteArray());
}

void TestLanServerBounds::descriptorShortageRefusesConnectionsWithoutHarmingTheProcess()
{
    // Room for about 20 connections above the reserve; 120 peers try to hold one each. Every peer takes a
    // descriptor of this process, and every connection the server keeps another.
    const int open = DescriptorBudget::openCount();
    QVERIFY(open > 0);
    constexpr int kPeers = 120;
    rlimit lowered = _savedLimit;
    lowered.rlim_cur = rlim_t(open + LanHttpServer::kReserveDescriptors + 40);
    QVERIFY(lowered.rlim_cur + kPeers < _savedLimit.rlim_cur);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &lowered) == 0);

    // One after another, each answered or closed at once: on a server without a reserve, a peer beyond the
    // last descriptor hangs unanswered in the backlog.
    std::vector<std::unique_ptr<RawPeer>> peers;
    int served = 0;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<RawPeer>(_lan->port(), 20 + i / 10, healthRequest()));
        RawPeer &peer = *peers.back();
        QVERIFY2(QTest::qWaitFor([&] { return peer.settled(); }, kTestWaitBackstopMs), qPrintable(QString::number(i)));
        served += peer.answered();
    }
    QVERIFY2(served > 0 && served < kPeers, qPrintable(QString::number(served)));

    // The rest of the process still has descriptors: GLib can make a wakeup (it aborts when it cannot).
    QVERIFY(DescriptorBudget::limit() - DescriptorBudget::openCount() > LanHttpServer::kReserveDescriptors / 2);
    GMainContext *context = g_main_context_new();
    g_main_context_unref(context);

    // Once the peers have gone, the server answers again.
    peers.clear();
    QTRY_VERIFY([&] {
        RawPeer again(_lan->port(), 1, healthRequest());
        return again.waitAnswered();
    }());
}

void TestLanServerBounds::unmaskedClientFrameClosesTheSocketWith1002_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("unmasked");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("register") << QByteArray() << clientFrame(0x1, registerText("u-1"), false) << QStringList();
    QTest::newRow("ping") << QByteArray() << clientFrame(0x9, "p", false) << QStringList();
    QTest::newRow("after a masked register")
        << clientFrame(0x1, registerText("m-1"), true)
        << clientFrame(0x1, R"({"type":"answer","sdp":"forged"})", false)
        << QStringList { QStringLiteral("viewer-joined"), QStringLiteral("viewer-left") };
    QTest::newRow("masked and unmasked in one piece")
        << QByteArray()
        << clientFrame(0x1, registerText("m-2"), true) + clientFrame(0x1, registerText("u-2"), false)
        << QStringList { QStringLiteral("viewer-joined"), QStringLiteral("viewer-left") };
}

void TestLanServerBounds::unmaskedClientFrameClosesTheSocketWith1002()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, unmasked);
    QFETCH(QStringList, events);

    RawPeer peer(_lan->port(), 1);
    QVERIFY(peer.upgrade());
    if (!before.isEmpty()) {
        peer.socket.write(before);
        QTRY_COMPARE(_lan->server.viewerIds().size(), 1);
    }
    peer.socket.write(unmasked);
    QVERIFY(peer.waitClosed());
    const auto frames = peer.frames();
    QVERIFY(!frames.isEmpty());
    QCOMPARE(frames.last().first, 0x8);
    QCOMPARE(frames.last().second.left(2), QByteArray("\x03\xea", 2));
    // Nothing of the unmasked frame reached the camera.
    QTRY_COMPARE(_lan->eventTypes(), events);
    QCOMPARE(_lan->server.viewerIds(), QStringList());
}

QTEST_GUILESS_MAIN(TestLanServerBounds)
#include "tst_lan_server_bounds.moc"
