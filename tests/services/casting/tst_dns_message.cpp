/*
 * Checks both directions of DnsMessage: the bytes buildQuery writes, and what parse accepts, skips
 * or refuses. Packets are assembled by hand or with the DnsTestPackets helpers, so a test controls
 * the exact wire layout. The outcome of parse is all or nothing: a well-formed record it has no
 * use for is left out, while a single broken one discards the whole packet, including good records
 * before it. The two table-driven tests take their rows from the slot of the same name ending in
 * _data.
 */
#include <QtTest>

#include "dns_test_packets.h"
#include "services/casting/dns_message.h"

using namespace DnsTestPackets;

class TestDnsMessage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void queryHasOneQuestionOfClassIn();
    void responseWithCompressedNamesIsRead();
    void unknownRecordsAreSkipped();
    void nameLengthLimit_data();
    void nameLengthLimit();
    void malformedPacketsAreRefused_data();
    void malformedPacketsAreRefused();
};

void TestDnsMessage::queryHasOneQuestionOfClassIn()
{
    // Twelve header bytes with id 0, flags 0 and one question, then the labels, the closing zero
    // byte, type 12 and class 1. The zero byte has to come from fromHex, because a plain string
    // literal would end at it.
    const QByteArray expected = QByteArray::fromHex("0000 0000 0001 0000 0000 0000")
        + "\x0b_googlecast\x04_tcp\x05local" + QByteArray::fromHex("00 000c 0001");
    QCOMPARE(DnsMessage::buildQuery(QStringLiteral("_googlecast._tcp.local"), DnsRecord::PTR), expected);

    // Flags of 0 mark a query, and the question is not turned into a record, so a query read back
    // yields a valid message with nothing in it.
    const std::optional<DnsMessage> ownQuery = DnsMessage::parse(expected);
    QVERIFY(ownQuery);
    QVERIFY(!ownQuery->isResponse);
    QVERIFY(ownQuery->records.isEmpty());
}

// A DNS-SD answer as responders send it: the PTR answer, then SRV, TXT and A as additional records, names
// compressed against earlier ones.
void TestDnsMessage::responseWithCompressedNamesIsRead()
{
    QByteArray packet = header(1, 3);
    // A compression pointer is two bytes, 0xc0 plus an offset from the start of the packet. The
    // offsets in this packet stay below 256, so the second byte can hold them whole.
    const int typeAt = int(packet.size());
    packet += name(QStringLiteral("_googlecast._tcp.local")) + u16(12) + u16(1) + u32(120);
    // The 2 steps over the data length field, so the offset is that of the instance name itself,
    // which later records use as their owner.
    const int instanceAt = int(packet.size()) + 2;
    const QByteArray instance = QByteArray("\x0aNursery TV") + "\xc0" + char(typeAt);
    packet += u16(quint16(instance.size())) + instance;
    // SRV, owner = the instance (pointer), target "tv.local" with "local" compressed against the service type.
    const QByteArray localPointer = QByteArray("\xc0") + char(typeAt + 17);
    // Priority 0, weight 5, port 8009, then the target. Its pointer skips 17 bytes of the service
    // type, 12 for "_googlecast" and 5 for "_tcp" with their length bytes, and so lands on
    // "local".
    const QByteArray srvData = u16(0) + u16(5) + u16(8009) + "\x02tv" + localPointer;
    // In 0x8001 the low bits are class IN and the top bit is the cache-flush flag of mDNS. The
    // record must still count as class IN.
    packet += QByteArray("\xc0") + char(instanceAt) + u16(33) + u16(0x8001) + u32(120) + u16(quint16(srvData.size()))
        + srvData;
    const int hostAt = int(packet.size()) - 5; // "\x02tv" + pointer
    // The length byte is a literal of its own because the "f" after it would be read as another
    // hex digit. 15 is that byte plus 14 of text, the last a NUL, which an unsized literal would
    // lose.
    const QByteArray txtData = QByteArray("\x0e"
                                          "fn=Nursery TV\x00",
                                   15)
        + QByteArray("\x0d"
                     "md=Chromecast");
    packet += QByteArray("\xc0") + char(instanceAt) + u16(16) + u16(0x8001) + u32(4500) + u16(quint16(txtData.size()))
        + txtData;
    packet += QByteArray("\xc0") + char(hostAt) + u16(1) + u16(0x8001) + u32(120) + u16(4)
        + QByteArray::fromHex("0a000005");

    const std::optional<DnsMessage> message = DnsMessage::parse(packet);
    QVERIFY(message);
    QVERIFY(message->isResponse);
    QCOMPARE(message->records.size(), 4);
    const DnsRecord &pointer = message->records.at(0);
    QCOMPARE(pointer.name, QStringLiteral("_googlecast._tcp.local"));
    QCOMPARE(pointer.target, QStringLiteral("Nursery TV._googlecast._tcp.local"));
    const DnsRecord &service = message->records.at(1);
    QCOMPARE(service.name, QStringLiteral("Nursery TV._googlecast._tcp.local"));
    QCOMPARE(service.type, quint16(DnsRecord::SRV));
    QCOMPARE(service.weight, quint16(5));
    QCOMPARE(service.port, quint16(8009));
    QCOMPARE(service.target, QStringLiteral("tv.local"));
    const DnsRecord &text = message->records.at(2);
    QCOMPARE(text.ttl, 4500u);
    // The strings are raw bytes: the NUL at the end of the first is kept.
    QCOMPARE(text.texts, (QList<QByteArray> { QByteArray("fn=Nursery TV\x00", 14), "md=Chromecast" }));
    const DnsRecord &address = message->records.at(3);
    QCOMPARE(address.name, QStringLiteral("tv.local"));
    QCOMPARE(address.address, QHostAddress(QStringLiteral("10.0.0.5")));
}

void TestDnsMessage::unknownRecordsAreSkipped()
{
    // Type 28 is left out for its type and the last record for its class, 3 instead of 1, although
    // type 1 with four bytes of data would otherwise fit. Only the PTR between them remains.
    const QByteArray packet = response({ record(name(QStringLiteral("tv.local")), 28, QByteArray(16, '\1')), // AAAA
        ptr(QStringLiteral("_raop._tcp.local"), QStringLiteral("x._raop._tcp.local")),
        name(QStringLiteral("tv.local")) + u16(1) + u16(3) + u32(1) + u16(4) + "abcd" });
    const std::optional<DnsMessage> message = DnsMessage::parse(packet);
    QVERIFY(message);
    QCOMPARE(message->records.size(), 1);
    QCOMPARE(message->records.at(0).target, QStringLiteral("x._raop._tcp.local"));
}

void TestDnsMessage::nameLengthLimit_data()
{
    QTest::addColumn<int>("lastLabel");
    QTest::addColumn<bool>("accepted");
    // Three labels of 63 plus one more: 3 * 64 + (1 + last) + 1 wire bytes.
    QTest::newRow("255 bytes") << 61 << true;
    // A label of 62 is legal by itself, the limit being 63, so it is the total length that gets
    // this name refused.
    QTest::newRow("256 bytes") << 62 << false;
}

void TestDnsMessage::nameLengthLimit()
{
    QFETCH(int, lastLabel);
    QFETCH(bool, accepted);
    const QString longName = QStringList { QString(63, QLatin1Char('a')), QString(63, QLatin1Char('b')),
        QString(63, QLatin1Char('c')), QString(lastLabel, QLatin1Char('d')) }
                                 .join(QLatin1Char('.'));
    const std::optional<DnsMessage> message
        = DnsMessage::parse(response({ ptr(QStringLiteral("_airplay._tcp.local"), longName) }));
    QCOMPARE(bool(message), accepted);
    if (accepted)
        QCOMPARE(message->records.at(0).target, longName);
}

void TestDnsMessage::malformedPacketsAreRefused_data()
{
    QTest::addColumn<QByteArray>("packet");
    const QByteArray answerTail = u16(12) + u16(1) + u32(120);
    const QByteArray good = ptr(QStringLiteral("_raop._tcp.local"), QStringLiteral("Kitchen._raop._tcp.local"));

    QTest::newRow("empty") << QByteArray();
    // Six bytes, half of a DNS header.
    QTest::newRow("short header") << QByteArray::fromHex("000084000000");
    QTest::newRow("answer count without answers") << header(1);
    QTest::newRow("truncated inside a record") << header(1) + good.left(good.size() - 3);
    // The owner name takes 18 bytes, so cutting at 20 leaves the second record with its type and
    // nothing after it. The good first record must not be returned.
    QTest::newRow("a good record, then a truncated one") << header(2) + good + good.left(20);
    // The name starts right after the 12-byte header, so a pointer to offset 12 (0x0c) leads back
    // to itself. Following it without a limit would never end.
    QTest::newRow("name pointing at itself") << header(1) + QByteArray("\xc0\x0c") + answerTail + u16(0);
    QTest::newRow("two pointers in a ring") << header(1) + QByteArray("\xc0\x0e\xc0\x0c") + answerTail + u16(0);
    // Offset 32 lies inside the packet: the padding starts at 24 and runs to 44. This is a
    // different case from the next row, where the pointer leaves the packet.
    QTest::newRow("pointer forward") << header(1) + QByteArray("\xc0\x20") + answerTail + u16(0) + QByteArray(20, '\0');
    QTest::newRow("pointer past the end") << header(1) + QByteArray("\x01x\xc0\xff");
    // 0x45 has the top bits 01, which mean neither a length (00) nor a pointer (11). Taken as a
    // length it would be 69, and 69 bytes do follow, so running out of data is not what gives it
    // away.
    QTest::newRow("reserved label type") << header(1) + QByteArray("\x45") + QByteArray(69, 'y') + answerTail + u16(0);
    QTest::newRow("label past the end") << header(1) + QByteArray("\x3fshort");
    // Five labels of 63 make 5 * 64 + 1 = 321 bytes on the wire.
    QTest::newRow("owner name over 255 bytes")
        << header(1) + name(QStringList(5, QString(63, QLatin1Char('x'))).join(QLatin1Char('.'))) + answerTail + u16(0);
    QTest::newRow("PTR target over 255 bytes") << header(1)
            + record(name(QStringLiteral("_raop._tcp.local")), 12,
                name(QStringList(5, QString(63, QLatin1Char('x'))).join(QLatin1Char('.'))));
    QTest::newRow("data length past the end")
        << header(1) + name(QStringLiteral("_raop._tcp.local")) + answerTail + u16(200) + "\x05Ghost";
    // The name takes 19 bytes and all of them are in the packet, but the record declares 3. The
    // declared length is the bound, not the packet's end.
    QTest::newRow("PTR target running past its data") << header(1) + name(QStringLiteral("a.local")) + answerTail
            + u16(3) + name(QStringLiteral("long.target.local"));
    // The string claims 9 bytes where the record has 3 left after the length byte.
    QTest::newRow("TXT string past its data") << header(1) + name(QStringLiteral("a.local")) + u16(16) + u16(1)
            + u32(120) + u16(4)
            + "\x09"
              "abc";
    QTest::newRow("A record of three bytes") << header(1) + record(name(QStringLiteral("tv.local")), 1, "\x0a\x00\x05");
    // Four bytes cover priority and weight, so the data ends before the port.
    QTest::newRow("SRV without a target") << header(1) + record(name(QStringLiteral("a.local")), 33, u16(0) + u16(0));
}

void TestDnsMessage::malformedPacketsAreRefused()
{
    QFETCH(QByteArray, packet);
    QVERIFY(!DnsMessage::parse(packet));
}

QTEST_GUILESS_MAIN(TestDnsMessage)
#include "tst_dns_message.moc"
