#include <QtTest>

#include <QRandomGenerator>
#include <QTcpSocket>

#include "lan_server_fixture.h"

// Bad input must never take the LAN stream server down: thousands of malformed HTTP requests and WebSocket
// frames over real sockets, after which it still answers health and still registers a viewer.
class TestLanServerFuzz : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void malformedHttpRequests();
    void malformedWebSocketFrames();

private:
    // Each payload's first part is written on connecting, the second once the server has answered something.
    void fire(const QList<QPair<QByteArray, QByteArray>> &payloads);
    void checkStillServing();

    std::unique_ptr<LanServerFixture> _lan;
};

namespace {

constexpr int kHttpCases = 2400;
constexpr int kWebSocketCases = 800;
constexpr int kBatch = 80;

QByteArray randomBytes(QRandomGenerator &random, int maxSize)
{
    QByteArray bytes(random.bounded(maxSize + 1), Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QByteArray validRequest(QRandomGenerator &random)
{
    static const QList<QByteArray> targets { "/api/health", "/api/pairing?code=c0de-1", "/api/fallback-frame",
                                             "/api/streams/s-1/events?code=c0de-1", "/watch/s-1", "/", "/ws" };
    const QByteArray body = R"({"type":"fuzz","data":{"n":1}})";
    return "POST " + targets[random.bounded(targets.size())] + " HTTP/1.1\r\nHost: x\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray malformedHttp(QRandomGenerator &random)
{
    switch (random.bounded(12)) {
    case 0: return randomBytes(random, 3000);
    case 1: { const QByteArray valid = validRequest(random); return valid.left(random.bounded(valid.size())); }
    case 2: return "BREW /api/health HTTP/1.1\r\nHost: x\r\n\r\n";
    case 3: return "GET /api/\xff\xfe/\xc3\x28?code=\xe2\x82 HTTP/1.1\r\nHost: x\r\n\r\n";
    case 4: return "GET /api/health HTTP/1.1\r\nX-Big: " + QByteArray(100 * 1024, 'h') + "\r\n\r\n";
    case 5: return "POST /api/streams/s-1/events?code=c0de-1 HTTP/1.1\r\nContent-Length: -5\r\n\r\nabc";
    case 6: return "POST /api/streams/s-1/events?code=c0de-1 HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n{";
    case 7: return "POST /api/streams/s-1/events?code=c0de-1 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n";
    case 8: return "GET /\r\n\r\n";
    case 9: return "GET /ws HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n"; // no key, no version
    case 10: return "GET /api/health HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    default: return validRequest(random) + validRequest(random) + randomBytes(random, 200); // pipelined
    }
}

QByteArray frame(int opcode, const QByteArray &payload, bool masked = true, bool fin = true)
{
    QByteArray bytes;
    bytes.append(char((fin ? 0x80 : 0) | opcode));
    const char maskBit = masked ? char(0x80) : char(0);
    if (payload.size() < 126) {
        bytes.append(char(maskBit | payload.size()));
    } else if (payload.size() < 65536) {
        bytes.append(char(maskBit | 126));
        bytes.append(char(payload.size() >> 8)).append(char(payload.size() & 0xff));
    } else {
        bytes.append(char(maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.append(char((qint64(payload.size()) >> shift) & 0xff));
    }
    if (!masked)
        return bytes + payload;
    const char mask[4] = { 0x12, 0x34, 0x56, 0x78 };
    bytes.append(mask, 4);
    for (qsizetype i = 0; i < payload.size(); ++i)
        bytes.append(char(payload[i] ^ mask[i % 4]));
    return bytes;
}

QPair<QByteArray, QByteArray> malformedWebSocket(QRandomGenerator &random)
{
    const QByteArray registerViewer =
        R"({"type":"register","streamId":"s-1","role":"viewer","code":"c0de-1","clientId":"fuzz"})";
    QByteArray frames;
    switch (random.bounded(11)) {
    case 0: frames = frame(0x1, "{\"type\":\"ping\"}", false); break; // unmasked from a client
    case 1: frames = frame(0x2, randomBytes(random, 500)); break;     // binary
    case 2: frames = frame(0x1, "{\"type\":\"\xc3\x28\"}"); break;       // invalid UTF-8
    case 3: frames = frame(0x1, QByteArray(300 * 1024, 'a')); break;  // beyond the socket's limit
    case 4: frames = frame(0x1, QByteArray(1000, 'a')).left(random.bounded(1000)); break; // truncated
    case 5: frames = frame(0x0, "continuation without a start"); break;
    case 6: frames = frame(0x9, QByteArray(200, 'p')); break;         // control frame too long
    case 7: frames = QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 10); break; // absurd length
    case 8: frames = frame(0x1, registerViewer) + frame(0x1, randomBytes(random, 300)) + frame(0x2, "x"); break;
    case 9: frames = frame(0x1, registerViewer) + frame(0x1, "[1,2]") + frame(0x1, "{\"type\":\"answer\"}")
                + frame(0x8, QByteArray("\x03\xe8", 2)); break;
    default: frames = randomBytes(random, 2000); break;
    }
    // Most frames follow the server's handshake answer, as clients do; some arrive glued to the request.
    if (random.bounded(4) == 0)
        return { RawHttpClient::upgradeRequest("/ws") + frames, QByteArray() };
    return { RawHttpClient::upgradeRequest("/ws"), frames };
}

} // namespace

void TestLanServerFuzz::init()
{
    _lan = std::make_unique<LanServerFixture>();
    // Every request in a window of its own, so the rate limit lets the bad input reach the parsers.
    _lan->server.setClock([this] { return _lan->now += 1000; });
    _lan->start();
}

void TestLanServerFuzz::cleanup()
{
    _lan.reset();
}

void TestLanServerFuzz::fire(const QList<QPair<QByteArray, QByteArray>> &payloads)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (const auto &[first, second] : payloads) {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket *raw = socket.get();
        QObject::connect(raw, &QTcpSocket::connected, raw, [raw, first = first] { raw->write(first); });
        QObject::connect(raw, &QTcpSocket::readyRead, raw, [raw, second = second, sent = false]() mutable {
            raw->readAll();
            if (!std::exchange(sent, true))
                raw->write(second);
        });
        // From several addresses, as a batch is more than one address may hold at once.
        raw->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + sockets.size() % 8)));
        raw->connectToHost(QHostAddress::LocalHost, _lan->port());
        sockets.push_back(std::move(socket));
    }
    // The exchange comes before the cut: each socket has sent its request, and one with frames to follow has had
    // the server's answer and sent them, unless the server closed it. That takes a few milliseconds on an idle
    // machine and far longer on a loaded one, where a fixed wait cut most sockets before their frames went out.
    std::vector<bool> answered(sockets.size(), false);
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        QObject::connect(sockets[i].get(), &QTcpSocket::readyRead, sockets[i].get(), [&answered, i] { answered[i] = true; });
    }
    // A socket the server never answers is cut all the same once the wait is over: that is one of the fuzz's cases.
    (void)QTest::qWaitFor([&] {
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            const QTcpSocket &socket = *sockets[i];
            if (socket.state() == QAbstractSocket::UnconnectedState)
                continue;
            if (socket.state() != QAbstractSocket::ConnectedState || socket.bytesToWrite() > 0
                || (!payloads[int(i)].second.isEmpty() && !answered[i]))
                return false;
        }
        return true;
    }, 10000);
    // Half are cut at once, the others closed politely.
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        if (i % 2)
            sockets[i]->abort();
        else
            sockets[i]->disconnectFromHost();
    }
    QTest::qWait(5);
}

void TestLanServerFuzz::checkStillServing()
{
    const RawHttpClient::Response health = _lan->get("/api/health");
    QVERIFY(health.received);
    QCOMPARE(health.status, 200);
    QCOMPARE(health.body, QByteArray(R"({"ok":true,"server":"local-lan"})"));
}

void TestLanServerFuzz::malformedHttpRequests()
{
    QRandomGenerator random(20261215);
    for (int done = 0; done < kHttpCases; done += kBatch) {
        QList<QPair<QByteArray, QByteArray>> batch;
        for (int i = 0; i < kBatch; ++i)
            batch.append({ malformedHttp(random), QByteArray() });
        fire(batch);
        checkStillServing();
    }
    QVERIFY(_lan->server.isRunning());
    // The well-formed posts among them did reach the route table.
    const std::deque<Json> &log = _lan->server.activityLog().entries();
    QVERIFY(std::any_of(log.begin(), log.end(), [](const Json &entry) { return entry["type"] == "fuzz"; }));
}

void TestLanServerFuzz::malformedWebSocketFrames()
{
    QRandomGenerator random(1215);
    for (int done = 0; done < kWebSocketCases; done += kBatch) {
        QList<QPair<QByteArray, QByteArray>> batch;
        for (int i = 0; i < kBatch; ++i)
            batch.append(malformedWebSocket(random));
        fire(batch);
        checkStillServing();
    }
    QTRY_COMPARE(_lan->server.viewerIds(), QStringList());
    // Upgrades went through and registers were handled between the garbage.
    QVERIFY(_lan->eventTypes().count(QStringLiteral("viewer-joined")) > 10);
    LanViewerClient viewer(_lan->port());
    QVERIFY(viewer.waitOpen());
    QCOMPARE(viewer.registerAs(QStringLiteral("after-fuzz"))["type"], Json("registered"));
}

QTEST_GUILESS_MAIN(TestLanServerFuzz)
#include "tst_lan_server_fuzz.moc"
