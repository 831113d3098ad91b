/*
 * Runs one complete MdnsTargetSearch against a responder on loopback and checks the questions it
 * asks, their order and the targets it builds. The test fills the responder's table, keyed by name
 * and type, with ready-made packets; the responder decodes each query, logs it and sends back what
 * the table holds. One instance has every record and the other has only an SRV, so a single run
 * covers both the full result and the fallbacks.
 */
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include "dns_test_packets.h"
#include "services/casting/mdns_target_search.h"

using namespace DnsTestPackets;

// A DNS-SD search against a unicast responder on loopback that answers each question from a table and sends
// malformed packets before every answer.
class TestMdnsTargetSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void instancesAreResolvedOneAfterAnother();
};

namespace {

class FakeResponder : public QObject
{
public:
    FakeResponder()
    {
        _socket.bind(QHostAddress::LocalHost, 0);
        connect(&_socket, &QUdpSocket::readyRead, this, [this] { answer(); });
    }
    quint16 port() const { return _socket.localPort(); }
    // A second call with the same name and type replaces the first, so the packets for one
    // question have to be passed together.
    void add(const QString &name, quint16 type, const QList<QByteArray> &packets)
    {
        _answers.insert(key(name, type), packets);
    }
    QStringList questions;

private:
    static QString key(const QString &name, quint16 type)
    {
        // Lower case, because DNS names are compared without regard to case.
        return QStringLiteral("%1/%2").arg(name.toLower()).arg(type);
    }

    void answer()
    {
        while (_socket.hasPendingDatagrams()) {
            const QNetworkDatagram query = _socket.receiveDatagram();
            const QByteArray data = query.data();
            QStringList labels;
            // The question follows the 12-byte header. Each step reads a length byte and skips
            // that many bytes, which is enough for one uncompressed name; a compression pointer
            // would be misread as a length.
            int at = 12;
            while (at < data.size() && data.at(at) != 0) {
                labels.append(QString::fromUtf8(data.mid(at + 1, quint8(data.at(at)))));
                at += 1 + quint8(data.at(at));
            }
            // The loop stops on the zero byte that ends the name, so the type is the two bytes
            // after it.
            const quint16 type = qFromBigEndian<quint16>(data.constData() + at + 1);
            const QString name = labels.join(QLatin1Char('.'));
            questions.append(QStringLiteral("%1 %2").arg(type).arg(name));
            // One packet announces a record it does not contain, the other has a name that points
            // at itself. They go out before the real answers, so a search that stopped at the
            // first bad packet would find nothing. A question without an entry gets just these
            // two.
            const QList<QByteArray> noise
                = { header(1), header(1) + QByteArray("\xc0\x0c") + u16(12) + u16(1) + u32(9) + u16(0) };
            for (const QByteArray &packet : noise + _answers.value(key(name, type)))
                _socket.writeDatagram(packet, query.senderAddress(), query.senderPort());
        }
    }

    QUdpSocket _socket;
    QHash<QString, QList<QByteArray>> _answers;
};

} // namespace

void TestMdnsTargetSearch::instancesAreResolvedOneAfterAnother()
{
    const QString type = QStringLiteral("_googlecast._tcp.local");
    const QString cast = QStringLiteral("Chromecast-1._googlecast._tcp.local");
    // The text holds a backslash and the digits 032, the decimal escape for a space. The id and
    // the questions keep it as written, while the display name shows "Bare Box".
    const QString bare = QStringLiteral("Bare\\032Box._googlecast._tcp.local");
    FakeResponder responder;
    // The cast instance is announced twice and must be looked up once. Gone, passed with a final
    // 0, must lead to neither a question nor a target.
    responder.add(type, 12,
        { response({ ptr(type, cast) }), response({ ptr(type, bare), ptr(type, cast) }),
            response({ ptr(type, QStringLiteral("Gone._googlecast._tcp.local"), 0) }) });
    // The two TXT keys come in records of their own; both count.
    responder.add(
        cast, 16, { response({ txt(cast, { "fn=Nursery TV" }) }), response({ txt(cast, { "md=Chromecast", "x" }) }) });
    responder.add(cast, 33, { response({ srv(cast, 8009, QStringLiteral("nursery.local")) }) });
    // The addresses come in separate packets, so the second arrives when one is already known.
    responder.add(QStringLiteral("nursery.local"), 1,
        { response({ a(QStringLiteral("nursery.local"), QByteArray::fromHex("0a000005")) }),
            response({ a(QStringLiteral("nursery.local"), QByteArray::fromHex("0a000006")) }) });
    // No TXT and no address are registered for this instance: both lookups have to run out without
    // losing the target.
    responder.add(bare, 33, { response({ srv(bare, 8010, QStringLiteral("bare-host.local")) }) });

    CastDiscoverySettings settings;
    settings.mdns = { QHostAddress::LocalHost, responder.port(), 0 };
    settings.mdnsPointerQuietMs = 300;
    settings.mdnsLookupTimeoutMs = 600;
    settings.mdnsTextQuietMs = 200;
    settings.mdnsAddressWaitMs = 200;
    MdnsTargetSearch search(BabyCastKind::googleCast, true, QStringLiteral("_googlecast._tcp"), true, settings);
    std::optional<BabyCastTargetList> found;
    search.run([&](const BabyCastTargetList &targets) { found = targets; });
    QTRY_VERIFY(found.has_value());

    // The type is asked for once, then each instance is finished before the next begins: TXT (16),
    // SRV (33), and last the address (1) of the host the SRV named.
    QCOMPARE(responder.questions,
        (QStringList { "12 " + type, "16 " + cast, "33 " + cast, "1 nursery.local", "16 " + bare, "33 " + bare,
            "1 bare-host.local" }));
    QCOMPARE(found->size(), 2);
    BabyCastTarget expectedCast;
    expectedCast.id = "googleCast:" + cast;
    // The name joins the fn and md values, which came in two different packets. The string "x",
    // which has no "=", does no harm.
    expectedCast.name = "Nursery TV - Chromecast";
    expectedCast.kind = BabyCastKind::googleCast;
    expectedCast.host = "10.0.0.5"; // the first address only
    expectedCast.port = 8009;
    expectedCast.model = "Chromecast";
    expectedCast.directCastReady = true;
    expectedCast.video = true;
    QCOMPARE(found->at(0), expectedCast);
    // Starts as a copy, so kind, video and directCastReady are expected to be the same for both;
    // they do not depend on the records found.
    BabyCastTarget expectedBare = expectedCast;
    expectedBare.id = "googleCast:" + bare;
    expectedBare.name = "Bare Box";
    expectedBare.host = "bare-host.local"; // no address came
    expectedBare.port = 8010;
    expectedBare.model = std::nullopt;
    QCOMPARE(found->at(1), expectedBare);
}

QTEST_GUILESS_MAIN(TestMdnsTargetSearch)
#include "tst_mdns_target_search.moc"
