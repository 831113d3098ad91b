/*
 * Pins down the JSON of the LAN discovery query and beacon, and which incoming messages are
 * accepted. Outgoing messages are compared as exact text, so key order, explicit nulls and
 * unescaped UTF-8 letters all count. Incoming data is tested in two stages: raw bytes through the
 * socket's decoder, then parsed objects through the beacon reader. The last test feeds real
 * pairing payloads from the builder into the beacon's reduction, to see which server addresses end
 * up announced. All tests share one fixed timestamp and no state, so they can run in any order.
 */
#include <QtTest>

#include "services/local_network/discovery_messages.h"
#include "services/local_network/discovery_socket.h"
#include "services/streaming/pairing_payload_builder.h"
#include "support/json_helpers.h"

// The discovery datagrams as they go over the wire, and how received bytes are read.
class TestDiscoveryMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void queryHasItsFixedShape();
    // Qt Test calls the slot with the _data suffix first and then runs its namesake once per row,
    // so the two names must stay in step.
    void beaconCarriesTheCutDownPayload_data();
    void beaconCarriesTheCutDownPayload();
    void beaconOfAPayloadThatIsNotAnObjectRaises();
    void beaconIsReadOnlyWithStreamIdAndPayload_data();
    void beaconIsReadOnlyWithStreamIdAndPayload();
    void onlyStrictUtf8JsonObjectsAreDecoded_data();
    void onlyStrictUtf8JsonObjectsAreDecoded();
    void beaconAnnouncesTheFirstListedRoute_data();
    void beaconAnnouncesTheFirstListedRoute();
};

namespace {

// A fixed instant keeps the expected texts constant. Its milliseconds are 089, so a writer that
// lost the leading zero would fail the comparisons.
Timestamp sentAt()
{
    return Timestamp::parse(QStringLiteral("2026-03-04T05:06:07.089")).value();
}

} // namespace

void TestDiscoveryMessages::queryHasItsFixedShape()
{
    QCOMPARE(DiscoveryMessages::query(sentAt()),
             QByteArray(R"({"type":"tavrin_discovery_query","version":1,"sentAt":"2026-03-04T05:06:07.089"})"));
    // Reads the query's own bytes back, so writer and recogniser cannot drift apart unnoticed.
    QVERIFY(DiscoveryMessages::isQuery(parseJsonObject(DiscoveryMessages::query(sentAt()))));
}

void TestDiscoveryMessages::beaconCarriesTheCutDownPayload_data()
{
    QTest::addColumn<QString>("pairingPayload");
    QTest::addColumn<QString>("beacon");

    // The inner payload is a JSON string within JSON, hence the escaped quotes. Besides the
    // pairing code and the web link that embeds it, version, routerHttp, deviceName and
    // connectionMethods must vanish; requiresPairingCode is added in their place.
    QTest::newRow("full payload: code, web and routes dropped")
        << u8(R"({"type":"tavrin_stream","version":3,"streamId":"s-1","code":"c-secret",)"
                          R"("serverHttp":"https://api.test","serverWs":"wss://relay.test/ws","routerHttp":"https://r.test",)"
                          R"("childId":"k-1","childName":"Mia Über","deviceName":"Den","web":"https://w.test/watch/s-1?code=c-secret",)"
                          R"("connectionMethods":[{"method":"cloud"}]})")
        << u8(R"({"type":"tavrin_discovery","version":1,"streamId":"s-1","name":"Mia Über",)"
                          R"("serverHttp":"https://api.test","payload":"{\"type\":\"tavrin_stream\",\"streamId\":\"s-1\",)"
                          R"(\"serverHttp\":\"https://api.test\",\"serverWs\":\"wss://relay.test/ws\",\"childId\":\"k-1\",)"
                          R"(\"childName\":\"Mia Über\",\"requiresPairingCode\":true}","sentAt":"2026-03-04T05:06:07.089"})");
    // babyName only supplies the beacon's outer name: the inner payload gets neither babyName nor
    // childName. The missing serverWs is still written, as null, while the missing childId is left
    // out.
    QTest::newRow("babyName names the beacon when there is no childName")
        << u8(R"({"streamId":"s-2","babyName":"Leo","serverHttp":"http://10.0.0.2:8787"})")
        << u8(R"({"type":"tavrin_discovery","version":1,"streamId":"s-2","name":"Leo",)"
                          R"("serverHttp":"http://10.0.0.2:8787","payload":"{\"type\":\"tavrin_stream\",\"streamId\":\"s-2\",)"
                          R"(\"serverHttp\":\"http://10.0.0.2:8787\",\"serverWs\":null,\"requiresPairingCode\":true}",)"
                          R"("sentAt":"2026-03-04T05:06:07.089"})");
    // A null childId or childName counts as absent and is omitted from the inner payload, whereas
    // both server addresses stay as explicit nulls. With no name at all, the beacon falls back to
    // "Velmora".
    QTest::newRow("no name, null child and no addresses")
        << u8(R"({"streamId":"s-3","childId":null,"childName":null,"code":"c"})")
        << u8(R"({"type":"tavrin_discovery","version":1,"streamId":"s-3","name":"Velmora","serverHttp":null,)"
                          R"("payload":"{\"type\":\"tavrin_stream\",\"streamId\":\"s-3\",\"serverHttp\":null,\"serverWs\":null,)"
                          R"(\"requiresPairingCode\":true}","sentAt":"2026-03-04T05:06:07.089"})");
}

void TestDiscoveryMessages::beaconCarriesTheCutDownPayload()
{
    QFETCH(QString, pairingPayload);
    QFETCH(QString, beacon);
    QCOMPARE(QString::fromUtf8(DiscoveryMessages::beacon(pairingPayload, sentAt())), beacon);
}

void TestDiscoveryMessages::beaconOfAPayloadThatIsNotAnObjectRaises()
{
    // Text that does not parse and valid JSON of another kind, such as an array or a string, must
    // raise the same exception type, so a caller needs just one handler.
    for (const char *text : {"", "not json", "[1,2]", "\"s\""})
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, DiscoveryMessages::beacon(QString::fromLatin1(text), sentAt()));
}

void TestDiscoveryMessages::beaconIsReadOnlyWithStreamIdAndPayload_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("serverHttp");

    QTest::newRow("complete") << u8(R"({"type":"tavrin_discovery","streamId":"s","name":"Mia","serverHttp":"http://h","payload":"{}"})")
                              << true << QStringLiteral("Mia") << QStringLiteral("http://h");
    // The null address is expected as an empty QString. QCOMPARE treats null and empty QStrings as
    // equal, so this row does not tell them apart.
    QTest::newRow("no name, null serverHttp")
        << u8(R"({"type":"tavrin_discovery","streamId":"s","serverHttp":null,"payload":"{}"})") << true
        << QStringLiteral("Velmora") << QString();
    // Every column needs a value in every row; for rejected rows the name and address are fillers
    // that the test never fetches.
    QTest::newRow("empty payload") << u8(R"({"type":"tavrin_discovery","streamId":"s","payload":""})")
                                   << false << QString() << QString();
    QTest::newRow("no payload") << u8(R"({"type":"tavrin_discovery","streamId":"s"})") << false
                                << QString() << QString();
    QTest::newRow("empty stream id") << u8(R"({"type":"tavrin_discovery","streamId":"","payload":"{}"})")
                                     << false << QString() << QString();
    // Stream id and payload are both present here and in the next two rows, so the type alone
    // causes the rejection. It has to match exactly, including case.
    QTest::newRow("a query") << u8(R"({"type":"tavrin_discovery_query","streamId":"s","payload":"{}"})")
                             << false << QString() << QString();
    QTest::newRow("type differs in case") << u8(R"({"type":"Tavrin_Discovery","streamId":"s","payload":"{}"})")
                                          << false << QString() << QString();
    QTest::newRow("no type") << u8(R"({"streamId":"s","payload":"{}"})") << false << QString() << QString();
}

void TestDiscoveryMessages::beaconIsReadOnlyWithStreamIdAndPayload()
{
    QFETCH(QString, message);
    QFETCH(bool, listed);
    const std::optional<DiscoveredVelmoraStream> stream =
        DiscoveryMessages::readBeacon(parseJsonObject(message), sentAt());
    // QCOMPARE returns from the test on a mismatch, so the optional is dereferenced below only
    // when it holds a value.
    QCOMPARE(stream.has_value(), listed);
    if (listed) {
        QFETCH(QString, name);
        QFETCH(QString, serverHttp);
        QCOMPARE(stream->streamId, QStringLiteral("s"));
        QCOMPARE(stream->name, name);
        QCOMPARE(stream->serverHttp, serverHttp);
        QCOMPARE(stream->payload, QStringLiteral("{}"));
        // None of the messages carries a sentAt, so seenAt can only come from the time passed to
        // readBeacon.
        QCOMPARE(stream->seenAt, sentAt());
    }
}

void TestDiscoveryMessages::onlyStrictUtf8JsonObjectsAreDecoded_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("decoded");

    QTest::newRow("object") << QByteArray(R"({"type":"x","name":"Łucja"})") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not JSON") << QByteArray("hello") << false;
    QTest::newRow("array") << QByteArray("[1,2]") << false;
    QTest::newRow("number") << QByteArray("42") << false;
    // Valid JSON, but a bare string: parsing successfully is not enough, the top level must be an
    // object.
    QTest::newRow("text") << QByteArray(R"("tavrin_discovery")") << false;
    QTest::newRow("stray byte") << QByteArray("{\"type\":\"x\xff\"}") << false;
    // The bytes C0 AF spell "/" (2F) in two bytes where one suffices, which UTF-8 forbids.
    QTest::newRow("overlong slash") << QByteArray("{\"type\":\"\xc0\xaf\"}") << false;
    // ED A0 80 would be U+D800, a surrogate half that UTF-8 may not encode.
    QTest::newRow("encoded surrogate") << QByteArray("{\"type\":\"\xed\xa0\x80\"}") << false;
    // E2 announces three bytes, but the closing quote follows after two.
    QTest::newRow("cut sequence") << QByteArray("{\"type\":\"\xe2\x82\"}") << false;
    // Unclosed brackets would be refused anyway; the depth checks that the decoder returns at all
    // rather than exhausting the stack. 60000 bytes still fit in one UDP datagram.
    QTest::newRow("deep nesting") << QByteArray(60000, '[') << false;
    QTest::newRow("trailing garbage") << QByteArray(R"({"type":"x"} junk)") << false;
}

void TestDiscoveryMessages::onlyStrictUtf8JsonObjectsAreDecoded()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, decoded);
    QCOMPARE(DiscoverySocket::decode(datagram).has_value(), decoded);
}

void TestDiscoveryMessages::beaconAnnouncesTheFirstListedRoute_data()
{
    QTest::addColumn<bool>("cloud");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("lanRunning");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("beaconPayload");

    const QString cloud = u8(R"({"type":"tavrin_stream","streamId":"s","serverHttp":"https://api.test",)"
                                         R"("serverWs":"wss://relay.test/ws","childId":"k","childName":"Mia","requiresPairingCode":true})");
    const QString lan = u8(R"({"type":"tavrin_stream","streamId":"s","serverHttp":"http://10.1.1.2:8787",)"
                                       R"("serverWs":"ws://10.1.1.2:8787/ws","childId":"k","childName":"Mia","requiresPairingCode":true})");
    const QString none = u8(R"({"type":"tavrin_stream","streamId":"s","serverHttp":null,"serverWs":null,)"
                                        R"("childId":"k","childName":"Mia","requiresPairingCode":true})");
    QTest::newRow("cloud and local: cloud addresses") << true << true << true << false << cloud;
    QTest::newRow("local only") << false << true << true << false << lan;
    // Local streaming is switched on, but without a running server there is no LAN address to
    // offer, so the session's own addresses are announced, just as when no route is enabled.
    QTest::newRow("local without a LAN server: session addresses") << false << true << false << false << cloud;
    // A custom route differs from having no route: both addresses become null instead of falling
    // back to the session's.
    QTest::newRow("custom only: no signalling addresses") << false << false << false << true << none;
    QTest::newRow("no route: session addresses") << false << false << false << false << cloud;
}

void TestDiscoveryMessages::beaconAnnouncesTheFirstListedRoute()
{
    QFETCH(bool, cloud);
    QFETCH(bool, local);
    QFETCH(bool, lanRunning);
    QFETCH(bool, custom);
    QFETCH(QString, beaconPayload);

    StreamSession::Fields session;
    session.streamId = QStringLiteral("s");
    session.code = QStringLiteral("c-secret");
    session.serverHttp = QStringLiteral("https://api.test");
    session.serverWs = QStringLiteral("wss://relay.test/ws");
    session.childId = QStringLiteral("k");
    session.childName = QStringLiteral("Mia");
    BabyMonitorSettings::Fields settings;
    settings.cloudStreaming = cloud;
    settings.localNetworkStreaming = local;
    // Stays true in every row, so the "no route" row also shows that enabling the custom server
    // without streaming to it does not null the addresses.
    settings.customStreamingServerEnabled = true;
    settings.customStreamingServerStreaming = custom;
    PairingPayloadBuilder::Inputs in {StreamSession(session), BabyMonitorSettings(settings)};
    if (lanRunning)
        in.lan = LocalLanServerInfo({QStringLiteral("10.1.1.2")}, 8787, session.streamId, session.code);
    const QString payload = PairingPayloadBuilder(in).pairingPayload();
    // Proves the full payload does contain the code; otherwise its absence from the beacon payload
    // below would show nothing.
    QVERIFY(payload.contains(QStringLiteral("c-secret")));
    QCOMPARE(dumpJson(DiscoveryMessages::beaconPayload(parseJsonObject(payload))), beaconPayload);
}

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDiscoveryMessages)
#include "tst_discovery_messages.moc"
