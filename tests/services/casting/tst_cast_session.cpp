/*
 * Drives the casting service over a real TLS connection to a fake device in the same process, and
 * checks the message framing on its own. A certificate made once in initTestCase is shared by the
 * devices. Each device records what it receives and, if told to, answers a launch request, after
 * which the service connects to the started application and loads the link. The tests follow the
 * success path, a launch that is never answered, a refused connection and a stop in mid-launch.
 * Both ends need the running event loop, so the tests wait with it and never block.
 */
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "models/json_support.h"
#include "services/casting/baby_cast_service.h"
#include "services/casting/cast_channel_message.h"
#include "support/refusing_port.h"

// Casting with a receiver application configured, against a fake Cast device on loopback (TLS, Cast channel
// framing, platform receiver that launches applications), and the channel framing itself.
class TestCastSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void frameEncodingIsTheCastMessageRecord();
    void malformedRecordsAreRefused_data();
    void malformedRecordsAreRefused();
    void castLaunchesTheReceiverAndLoadsTheLink();
    void receiverThatNeverStartsTimesOut();
    void unreachableDeviceReportsTheError();
    void stopAllDuringALaunchEndsTheCast();

private:
    // Holds the key and certificate files and removes them when the test object goes.
    QTemporaryDir _dir;
    // Filled by initTestCase, which Qt Test runs before the other tests, and only read after that.
    QSslConfiguration _tls;
};

namespace {

const QString kReceiverNs = QStringLiteral("urn:x-cast:com.google.cast.receiver");
const QString kConnectionNs = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");
const QString kHeartbeatNs = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");

// A Cast device: records every message; its platform receiver answers LAUNCH with a running application when
// `launches` is set, and it pings each sender once.
class FakeCastDevice : public QObject
{
public:
    // The configuration must be set before a connection arrives, since the handshake uses it.
    // Listening without a port number lets the system pick a free one, which port() then reports.
    FakeCastDevice(const QSslConfiguration &tls, bool launches)
        : _launches(launches)
    {
        _server.setSslConfiguration(tls);
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left. The replies go to the connection taken last.
            while (auto *socket = qobject_cast<QSslSocket *>(_server.nextPendingConnection())) {
                _socket = socket;
                connect(socket, &QSslSocket::readyRead, this, [this] { read(); });
                connect(socket, &QSslSocket::disconnected, this, [this] { disconnected = true; });
                send(kHeartbeatNs, "receiver-0", "sender-0", Json { { "type", "PING" } });
            }
        });
    }
    quint16 port() const { return _server.serverPort(); }
    // Decoded messages in order of arrival, heartbeats included.
    QList<CastChannelMessage> received;
    bool disconnected = false;

    // Looks for the exact reply text, addressed to the device's platform receiver, among the
    // recorded messages.
    bool ponged() const
    {
        for (const CastChannelMessage &message : received) {
            if (message.nameSpace == kHeartbeatNs && message.destinationId == QLatin1String("receiver-0")
                && message.payload == QLatin1String("{\"type\":\"PONG\"}"))
                return true;
        }
        return false;
    }

    // Gives one line per message: last part of the namespace, destination and payload. Heartbeats
    // are left out because they may arrive anywhere between the other messages and would upset a
    // comparison by position.
    QStringList summary() const
    {
        QStringList lines;
        for (const CastChannelMessage &message : received) {
            if (message.nameSpace != kHeartbeatNs)
                lines.append(message.nameSpace.section(QLatin1Char('.'), -1) + QLatin1Char(' ') + message.destinationId
                    + QLatin1Char(' ') + message.payload);
        }
        return lines;
    }

private:
    void send(const QString &ns, const QString &from, const QString &to, const Json &payload)
    {
        _socket->write(CastChannelMessage { from, to, ns, dumpJson(payload) }.encodeFrame());
    }

    // TCP keeps no message borders, so one read may bring part of a frame or several. Bytes are
    // collected and frames cut off the front while they are complete; the rest waits for the next
    // read.
    void read()
    {
        _buffer += _socket->readAll();
        while (_buffer.size() >= 4) {
            // The prefix counts the record without itself: for a length of 37 the buffer must hold
            // 41 bytes before the frame is taken.
            const quint32 length = qFromBigEndian<quint32>(_buffer.constData());
            if (_buffer.size() < qsizetype(4 + length))
                return;
            const auto message = CastChannelMessage::decode(_buffer.mid(4, int(length)));
            // Removed before the decoded result is looked at, so a record that cannot be read is
            // skipped and the next frame still starts in the right place.
            _buffer.remove(0, 4 + length);
            if (!message)
                continue;
            received.append(*message);
            const Json payload = parseJsonObject(message->payload);
            if (_launches && message->nameSpace == kReceiverNs && payload.value("type", "") == "LAUNCH") {
                // Another application is listed first on purpose. The service has to pick the
                // entry with the app id it launched and go on with "web-7"; taking the first entry
                // would lead it to "backdrop-1".
                const Json apps = Json::array({ Json { { "appId", "E8C28D3C" }, { "transportId", "backdrop-1" } },
                    Json { { "appId", payload["appId"] }, { "sessionId", "s-7" }, { "transportId", "web-7" } } });
                // Echoes the request id of the launch and goes back to the sender that asked.
                send(kReceiverNs, "receiver-0", message->sourceId,
                    Json { { "requestId", payload["requestId"] }, { "type", "RECEIVER_STATUS" },
                        { "status", Json { { "applications", apps } } } });
            }
        }
    }

    QSslServer _server;
    QSslSocket *_socket = nullptr;
    QByteArray _buffer;
    bool _launches;
};

BabyCastTarget castTarget(quint16 port)
{
    BabyCastTarget target;
    target.id = QStringLiteral("googleCast:Chromecast-1._googlecast._tcp.local");
    target.name = QStringLiteral("Nursery TV");
    target.kind = BabyCastKind::googleCast;
    target.host = QStringLiteral("127.0.0.1");
    target.port = port;
    target.directCastReady = true;
    target.video = true;
    return target;
}

// Runs the event loop until the results arrive. If they do not come in time it returns an empty
// list, so the caller's check of the size fails.
QList<BabyCastResult> castAndWait(BabyCastService &service, const BabyCastTargetList &targets, const QString &url)
{
    std::optional<QList<BabyCastResult>> results;
    service.castToTargets(targets, url, [&](const QList<BabyCastResult> &list) { results = list; });
    if (!QTest::qWaitFor([&] { return results.has_value(); }, kTestWaitBackstopMs))
        qWarning() << "casting did not finish";
    return results.value_or(QList<BabyCastResult> {});
}

} // namespace

void TestCastSession::initTestCase()
{
    QVERIFY(_dir.isValid());
    const QString key = _dir.filePath(QStringLiteral("key.pem"));
    const QString cert = _dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // Makes a self-signed certificate for this run. The key is written without a passphrase, so it
    // can be loaded below without asking for one.
    openssl.start(QStringLiteral("openssl"),
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
            "/CN=fake-cast-device" });
    // Both files are complete only after the process has ended, so they are opened after this
    // wait.
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    QFile keyFile(key), certFile(cert);
    QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    _tls = QSslConfiguration::defaultConfiguration();
    _tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    _tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    // The device does not ask the connecting side for a certificate.
    _tls.setPeerVerifyMode(QSslSocket::VerifyNone);
}

void TestCastSession::frameEncodingIsTheCastMessageRecord()
{
    const CastChannelMessage message { "sender-0", "receiver-0", "urn:x", "{}" };
    // Each text field is a tag byte, a length byte and the text. The parts with zero bytes come
    // from hex, since a zero would end a string literal. The fields add up to 2 + 10 + 12 + 7 + 2
    // + 4 = 37 bytes, which is the 00000025 in front of the frame.
    const QByteArray record = QByteArray::fromHex("0800") + "\x12\x08sender-0" + "\x1a\x0areceiver-0" + "\x22\x05urn:x"
        + QByteArray::fromHex("2800") + "\x32\x02{}";
    QCOMPARE(message.encodeFrame(), QByteArray::fromHex("00000025") + record);
    QCOMPARE(CastChannelMessage::decode(record), std::optional(message));

    // Fields in another order, an unknown varint field and a long payload (two-byte length) still read.
    const QString longPayload = QString(300, QLatin1Char('x'));
    // The length bytes ac 02 hold seven bits each, lowest first: 0x2c + 2 * 128 = 300. The record
    // has no destination field, and decoding succeeds without it.
    const QByteArray reordered = "\x22\x05urn:y" + QByteArray::fromHex("4001") + "\x32" + QByteArray::fromHex("ac02")
        + longPayload.toUtf8() + "\x12\x01s";
    const auto decoded = CastChannelMessage::decode(reordered);
    QVERIFY(decoded);
    QCOMPARE(decoded->nameSpace, QStringLiteral("urn:y"));
    QCOMPARE(decoded->payload, longPayload);
    QCOMPARE(decoded->sourceId, QStringLiteral("s"));
}

void TestCastSession::malformedRecordsAreRefused_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("empty") << QByteArray();
    // The high bit of ff says that another byte follows, but the record ends there.
    QTest::newRow("unfinished varint") << QByteArray::fromHex("08ff");
    QTest::newRow("length past the end") << QByteArray("\x22\x05urn") + "\x32\x02{}";
    // The value 1 after tag 28, where the valid record above has 0, marks the payload as binary;
    // only text payloads are accepted.
    QTest::newRow("binary payload") << QByteArray("\x22\x01u") + QByteArray::fromHex("2801") + "\x32\x02{}";
    QTest::newRow("no namespace") << QByteArray("\x32\x02{}");
    QTest::newRow("no payload") << QByteArray("\x22\x01u");
    // Namespace and payload are both present, so it is the field with four fixed bytes alone that
    // makes the decoder refuse the record.
    QTest::newRow("fixed-width field") << QByteArray("\x22\x01u\x32\x02{}") + QByteArray::fromHex("0d01020304");
}

void TestCastSession::malformedRecordsAreRefused()
{
    QFETCH(QByteArray, record);
    QVERIFY(!CastChannelMessage::decode(record));
}

void TestCastSession::castLaunchesTheReceiverAndLoadsTheLink()
{
    FakeCastDevice device(_tls, true);
    // The spaces around the id must be gone by the time it is sent: the launch message below
    // carries it without them.
    BabyCastService service(QStringLiteral(" 5C3F1A2B "));
    QVERIFY(service.hasConfiguredReceiver());
    // A target that cannot be cast to goes along, to show that its failure neither stops the other
    // cast nor counts as an open session.
    BabyCastTarget renderer = castTarget(1900);
    renderer.id = QStringLiteral("dlna:uuid:r");
    renderer.kind = BabyCastKind::dlna;
    renderer.video = false;
    const QString url = QStringLiteral("https://viewer.example/watch/s1?code=c1");

    const QList<BabyCastResult> results = castAndWait(service, { castTarget(device.port()), renderer }, url);
    QCOMPARE(results.size(), 2);
    QVERIFY(results.at(0).success);
    QCOMPARE(results.at(0).message, QStringLiteral("Casting started."));
    QVERIFY(!results.at(1).success);
    QCOMPARE(service.openSessionCount(), 1);

    QTRY_COMPARE(device.summary().size(), 4);
    // The order is part of the protocol: a virtual connection to the platform receiver comes
    // before the launch, and one to the started application before the link is sent. The
    // application's address "web-7" is known only from the device's status reply.
    QCOMPARE(device.summary(),
        (QStringList { "connection receiver-0 {\"type\":\"CONNECT\"}",
            "receiver receiver-0 {\"type\":\"LAUNCH\",\"appId\":\"5C3F1A2B\",\"requestId\":1}",
            "connection web-7 {\"type\":\"CONNECT\"}",
            "receiver web-7 {\"type\":\"LOAD_TAVRIN\",\"url\":\"" + url
                + "\",\"title\":\"Velmora\",\"autoplay\":true}" }));
    // The summary keeps just the last part of a namespace, which is "receiver" for the platform
    // and the application alike, so the full one is checked here.
    QCOMPARE(device.received.last().nameSpace, QStringLiteral("urn:x-cast:com.morrowfen.receiver"));
    QTRY_VERIFY(device.ponged()); // the device's heartbeat is answered

    bool stopped = false;
    service.stopAll([&] { stopped = true; });
    // The session leaves the count at once, before the closing has finished and the callback has
    // run.
    QCOMPARE(service.openSessionCount(), 0);
    QTRY_VERIFY(stopped);
    // The CLOSE messages travel ahead of the disconnect on the same connection, so once it is seen
    // they have been recorded.
    QTRY_VERIFY(device.disconnected);
    const QStringList goodbye = device.summary().mid(4);
    // Closing runs in the reverse order of opening: first the application, then the platform
    // receiver.
    QCOMPARE(goodbye,
        (QStringList { "connection web-7 {\"type\":\"CLOSE\"}", "connection receiver-0 {\"type\":\"CLOSE\"}" }));
}

void TestCastSession::receiverThatNeverStartsTimesOut()
{
    // This device accepts the connection and records the launch but never answers it, so only the
    // time-out can end the cast.
    FakeCastDevice device(_tls, false);
    BabyCastService service(QStringLiteral("5C3F1A2B"));
    // Shortened so that the test does not sit through the normal launch time-out.
    service.setReceiverLaunchTimeoutMs(300);
    const QList<BabyCastResult> results
        = castAndWait(service, { castTarget(device.port()) }, QStringLiteral("http://x/"));
    QCOMPARE(results.size(), 1);
    QVERIFY(!results.at(0).success);
    QCOMPARE(results.at(0).message, QStringLiteral("Cast receiver did not connect in time."));
    QCOMPARE(service.openSessionCount(), 0); // a session that failed is not kept
    QTRY_VERIFY(device.disconnected);
}

void TestCastSession::unreachableDeviceReportsTheError()
{
    // Stays in scope for the whole cast, so that the port goes on refusing while the service tries
    // it.
    const RefusingPort refusing;
    const quint16 port = refusing.port();

    BabyCastService service(QStringLiteral("5C3F1A2B"));
    const QList<BabyCastResult> results = castAndWait(service, { castTarget(port) }, QStringLiteral("http://x/"));
    QCOMPARE(results.size(), 1);
    QVERIFY(!results.at(0).success);
    // Only the one word is looked for, in any case, which leaves the rest of the error text open.
    QVERIFY2(results.at(0).message.contains(QLatin1String("refused"), Qt::CaseInsensitive),
        qPrintable(results.at(0).message));
    QCOMPARE(service.openSessionCount(), 0);
}

void TestCastSession::stopAllDuringALaunchEndsTheCast()
{
    FakeCastDevice device(_tls, false);
    BabyCastService service(QStringLiteral("5C3F1A2B"));
    std::optional<QList<BabyCastResult>> results;
    service.castToTargets({ castTarget(device.port()) }, QStringLiteral("http://x/"),
        [&](const QList<BabyCastResult> &list) { results = list; });
    // Stopping before this point would not test a launch in progress. The first recorded message
    // proves that the handshake is done and the service has begun to talk to the device.
    QTRY_VERIFY(!device.summary().isEmpty()); // connected, LAUNCH on its way and never answered
    bool stopped = false;
    service.stopAll([&] { stopped = true; });
    // Two callbacks are due: the one given to stopAll and the one of the cast it interrupted. A
    // cast that was stopped still reports a result for its target.
    QTRY_VERIFY(stopped);
    QTRY_VERIFY(results.has_value()); // ended by the stop: the 12-second launch time-out says something else
    QCOMPARE(results->size(), 1);
    QVERIFY(!results->at(0).success);
    QCOMPARE(results->at(0).message, QStringLiteral("Cast session was closed."));
}

QTEST_GUILESS_MAIN(TestCastSession)
#include "tst_cast_session.moc"
