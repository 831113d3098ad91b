/*
 * Feeds watch links, full JSON, compact JSON and damaged text to PairingPayloadReader and compares
 * what comes back. Functions ending in _data fill tables of named rows, and Qt Test runs the
 * function of the same name once per row. The inputs share one stream id and one code, which
 * json() and watchLink() put into the text, while describe() flattens a parsed pairing into one
 * line that a row can state as its expectation. The tests with mutated input have no expected
 * values, so they check invariants on whatever is accepted.
 */
#include <QtTest>

#include "tst_pairing_payload_reader.h"

#include "services/streaming/pairing_payload_reader.h"


namespace {

// Both are version-4 UUIDs: the third group starts with 4, the fourth with 8 or 9. The refused
// rows spoil these digits one at a time. The two values differ, so a swap of stream id and code
// would show.
const QString kStream = QStringLiteral("3f2a9c1e-7b4d-4e21-9a55-0c6d8e1f2a3b");
const QString kCode = QStringLiteral("a1b2c3d4-e5f6-4789-8abc-def012345678");

// JSON texts are built in functions: moc misreads braces and "//" inside macro arguments.
QString u8(const char *text)
{
    // The literals hold raw letters such as the Ü in one compact row, so their bytes must be read
    // as UTF-8.
    return QString::fromUtf8(text);
}

// Fills $S and $C in a JSON template. Text after a marker stays, so "$S0" becomes the stream id
// with one extra digit.
QString json(QString text)
{
    return text.replace(QStringLiteral("$S"), kStream).replace(QStringLiteral("$C"), kCode);
}

// A watch link of the fixture's stream and code; `rest` is appended as it is (it may hold percent escapes).
QString watchLink(const char *origin, const char *rest = "")
{
    // Joined with + and not with arg(), because arg() would take the %3 of an escape such as %3A
    // in `rest` for a place marker.
    return QString::fromUtf8(origin) + QStringLiteral("/watch/") + kStream + QStringLiteral("?code=") + kCode
        + QString::fromUtf8(rest);
}

// Keeps an absent value apart from an empty one: absent gives a bare dash, empty gives two quotes.
// The quotes also make leading and trailing spaces visible.
QString opt(const std::optional<QString> &value)
{
    return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("-");
}

// One line per pairing: method, addresses, label, web, child, device name, hotspot, candidates, alternatives.
QString describe(const ParsedPairing &p)
{
    // Candidates keep their order and repeats, so a row can tell whether duplicates were removed.
    // The stream id and code are not in the line and have to be compared separately; alternatives
    // appear only as a count.
    QStringList candidates;
    for (const QUrl &url : p.directCandidates)
        candidates << url.toString();
    return QStringList {p.method, p.serverHttp, p.serverWs, opt(p.label), opt(p.web), opt(p.childId),
        opt(p.childName), opt(p.deviceName), p.hotspot ? dumpJson(*p.hotspot) : QStringLiteral("-"),
        QLatin1Char('[') + candidates.join(QLatin1Char(',')) + QLatin1Char(']'),
        QString::number(p.alternatives.size())}
        .join(QStringLiteral(" | "));
}

} // namespace

// Each row holds an input, the expected ids and the expected describe() line. The final count is 0
// when the servers come from a link or from top-level fields. With a route list it is the number
// of usable routes, including the one that became the pairing itself.
void TestPairingPayloadReader::acceptedInputs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("streamId");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("pairing");

    // Hex digits in capitals are accepted and handed back as they came, so the row expects the
    // capitals and not kCode.
    const QString upper = kCode.toUpper();
    // The server address is the link's origin with its port, and the socket address is the same
    // with the scheme changed and /ws added: https gives wss.
    QTest::newRow("https watch link, white space around, code in capitals, port carried")
        << QStringLiteral(" \n https://watch.test:8443/watch/%1?code=%2 \r\n").arg(kStream, upper) << kStream << upper
        << QStringLiteral("cloud | https://watch.test:8443 | wss://watch.test:8443/ws | \"Cloud\" | - | - | - | - | - | [] | 0");
    QTest::newRow("http watch link gives a ws address")
        << QStringLiteral("http://192.168.1.20:8787/watch/%1?code=%2").arg(kStream, kCode) << kStream << kCode
        << QStringLiteral("cloud | http://192.168.1.20:8787 | ws://192.168.1.20:8787/ws | \"Cloud\" | - | - | - | - | - | [] | 0");
    // No segment follows "watch" here, so the stream id comes from the query. The "/app" before it
    // does not become part of the server address.
    QTest::newRow("watch as the last segment: stream id from the query")
        << QStringLiteral("https://h.test/app/watch?streamId=%1&code=%2").arg(kStream, kCode) << kStream << kCode
        << QStringLiteral("cloud | https://h.test | wss://h.test/ws | \"Cloud\" | - | - | - | - | - | [] | 0");
    // The servers named in the query replace the link's own origin. A plus sign decodes to a space
    // and the device name is not trimmed, so "+PC+" is expected as PC with a space on both sides.
    QTest::newRow("local link with encoded addresses and names")
        << watchLink("https://v.test", "&method=local&childName=Mia+%C3%A9&deviceName=+PC+"
                          "&serverHttp=http%3A%2F%2F10.0.0.5%3A8787&serverWs=ws%3A%2F%2F10.0.0.5%3A8787%2Fws&port=8787")
        << kStream << kCode
        << QStringLiteral("local | http://10.0.0.5:8787 | ws://10.0.0.5:8787/ws | \"Local network\" | - | - | "
                          "\"Mia \u00e9\" | \" PC \" | - | [] | 0");
    // The link carries neither a password nor a "supported" flag: the first becomes empty text,
    // the second true for platform android. The single candidate is the serverHttp address.
    QTest::newRow("direct link: hotspot and exactly one candidate")
        << watchLink("https://v.test", "&method=direct&serverHttp=http%3A%2F%2F10.0.0.5%3A8787"
                          "&serverWs=ws%3A%2F%2F10.0.0.5%3A8787%2Fws&platform=android&directRunning=true&ssid=Net")
        << kStream << kCode
        << QStringLiteral("direct | http://10.0.0.5:8787 | ws://10.0.0.5:8787/ws | \"Direct\" | - | - | - | - | "
                          "{\"ssid\":\"Net\",\"password\":\"\",\"platform\":\"android\",\"running\":true,"
                          "\"supported\":true} | [http://10.0.0.5:8787] | 0");
    // "Custom" with a capital is not the custom method. The name is passed on unchanged, but the
    // pairing keeps the link's origin as server and gets the label "Cloud".
    QTest::newRow("custom link: labels compare exactly")
        << watchLink("https://v.test", "&method=Custom&web=https%3A%2F%2Fm.test%2Fp")
        << kStream << kCode
        << QStringLiteral("Custom | https://v.test | wss://v.test/ws | \"Cloud\" | \"https://m.test/p\" | - | - | - | - | [] | 0");
    // The entry's own web address wins over the top-level one, while child and device fields come
    // from the top level. The single route is counted as one alternative.
    QTest::newRow("full: first entry's router is the route's server")
        << json(u8(R"({"type":"tavrin_stream","version":3,"streamId":"$S","code":"$C",
            "serverHttp":"https://eu.test","serverWs":"wss://eu.test/ws","childId":"k","childName":"Mia",
            "deviceName":"Nursery ","web":"https://top.test","connectionMethods":[{"method":"cloud","label":"Cloud",
            "serverHttp":"https://eu.test","serverWs":"wss://eu.test/ws","routerHttp":"https://api.test",
            "web":"https://w.test/watch"}]})"))
        << kStream << kCode
        << QStringLiteral("cloud | https://api.test | wss://eu.test/ws | \"Cloud\" | \"https://w.test/watch\" | \"k\" | "
                          "\"Mia\" | \"Nursery \" | - | [] | 1");
    // Unusable entries and items that are not objects cost only themselves, not the whole payload.
    // A hotspot of the wrong type is likewise treated as absent.
    QTest::newRow("full: an entry without serverWs is skipped, the next one is the route")
        << json(u8(R"({"type":"tavrin_stream","streamId":"$S","code":"$C","connectionMethods":[
            {"method":"cloud","serverHttp":"https://eu.test"},"junk",
            {"method":"local","label":"Local network","serverHttp":"http://10.0.0.5:8787","serverWs":"ws://10.0.0.5:8787/ws",
             "hotspot":"not a map"}]})"))
        << kStream << kCode
        << QStringLiteral("local | http://10.0.0.5:8787 | ws://10.0.0.5:8787/ws | \"Local network\" | - | - | - | - | - | [] | 1");
    // Without a route list there is no entry to take a label from, so it stays absent. A childName
    // of null counts as missing, whereas a childId that is a number gets the payload refused.
    QTest::newRow("share form without routes: cloud, top-level router preferred")
        << json(u8(R"({"type":"tavrin_stream","version":2,"streamId":"$S","code":"$C",
            "serverHttp":"https://eu.test","routerHttp":"https://api.test","serverWs":"wss://eu.test/ws","childName":null})"))
        << kStream << kCode
        << QStringLiteral("cloud | https://api.test | wss://eu.test/ws | - | - | - | - | - | - | [] | 0");
    // A custom route has no server addresses; its playback address travels in the web field. The
    // expected line goes through json() too, because that address contains the stream id.
    QTest::newRow("compact: only a custom route")
        << json(u8(R"({"t":"tq","v":4,"s":"$S","c":"$C","h":"","w":"",
            "m":[["x","","","","https://media.test/$S/"]]})"))
        << kStream << kCode
        << json(QStringLiteral("custom |  |  | \"Custom server\" | \"https://media.test/$S/\" | - | - | - | - | [] | 1"));
    QTest::newRow("compact without routes: h and w, child and device copied")
        << json(u8(R"({"t":"tq","v":4,"s":"$S","c":"$C","h":"https://api.test","w":"wss://eu.test/ws",
            "ci":"k","cn":"Ünal","dn":"PC"})"))
        << kStream << kCode
        << QStringLiteral("cloud | https://api.test | wss://eu.test/ws | - | - | \"k\" | \"\u00dcnal\" | \"PC\" | - | [] | 0");
    // When routes are present, h and w are not used: "x" and "y" appear nowhere in the result. Of
    // the five items in m, the empty list, the bare string and the two-item list drop out, which
    // leaves 2. An empty router in the fourth place does no harm.
    QTest::newRow("compact: router of the first array, empty and short lists skipped")
        << json(u8(R"({"t":"tq","s":"$S","c":"$C","h":"x","w":"y","m":[[],"l",["c","https://eu.test"],
            ["c","https://eu.test","wss://eu.test/ws","https://api.test","https://w.test"],
            ["l","http://10.0.0.5:8787","ws://10.0.0.5:8787/ws","","http://10.0.0.5:8787/watch"]]})"))
        << kStream << kCode
        << QStringLiteral("cloud | https://api.test | wss://eu.test/ws | \"Cloud\" | \"https://w.test\" | - | - | - | - | [] | 2");
    // For a local route the web address is an extra, so a bad one is dropped alone. A custom route
    // depends on it and is refused in the same case.
    QTest::newRow("non-custom web that may not be opened is dropped, the route stays")
        << json(u8(R"({"type":"tavrin_stream","streamId":"$S","code":"$C","connectionMethods":[
            {"method":"local","serverHttp":"http://10.0.0.5:8787","serverWs":"ws://10.0.0.5:8787/ws","web":"file:///etc/passwd"}]})"))
        << kStream << kCode
        << QStringLiteral("local | http://10.0.0.5:8787 | ws://10.0.0.5:8787/ws | - | - | - | - | - | - | [] | 1");
}

void TestPairingPayloadReader::acceptedInputs()
{
    QFETCH(QString, text);
    QFETCH(QString, streamId);
    QFETCH(QString, code);
    QFETCH(QString, pairing);

    const std::optional<ParsedPairing> parsed = PairingPayloadReader::decodePairingPayload(text);
    // QVERIFY leaves the function when it fails, so the lines below never dereference an empty
    // optional.
    QVERIFY(parsed);
    QCOMPARE(parsed->streamId, streamId);
    QCOMPARE(parsed->code, code);
    QCOMPARE(describe(*parsed), pairing);
    // Each alternative repeats the ids of the payload and holds no alternatives itself, so the
    // nesting is one level deep.
    for (const ParsedPairing &alternative : parsed->alternatives) {
        QCOMPARE(alternative.streamId, streamId);
        QVERIFY(alternative.alternatives.empty());
    }
}

// Rows are close to accepted inputs, with a single detail spoiled where possible, so that a row
// that suddenly passes the reader points to the rule that was lost.
void TestPairingPayloadReader::refusedInputs_data()
{
    QTest::addColumn<QString>("text");

    // A well-formed UUID whose version digit, the first of the third group, is 7 in place of 4.
    const QString v7 = QStringLiteral("0190b2c4-7b4d-7e21-9a55-0c6d8e1f2a3b");
    const QString link = QStringLiteral("https://watch.test/watch/%1?code=%2");
    QTest::newRow("empty") << QStringLiteral(" \n\t ");
    QTest::newRow("version-7 stream id") << link.arg(v7, kCode);
    QTest::newRow("version-6 code") << link.arg(kStream, QStringLiteral("a1b2c3d4-e5f6-6789-8abc-def012345678"));
    QTest::newRow("variant c code") << link.arg(kStream, QStringLiteral("a1b2c3d4-e5f6-4789-cabc-def012345678"));
    QTest::newRow("code without dashes") << link.arg(kStream, QString(kCode).remove(QLatin1Char('-')));
    // The escape decodes to a line break at the end of the code. A pattern that ends in $ can
    // match just before a final line break, so this row and the next one demand that the whole
    // text is a UUID.
    QTest::newRow("line break escaped after the code") << watchLink("https://watch.test", "%0A");
    QTest::newRow("line break after the code inside JSON") << json(u8(
        R"({"type":"tavrin_stream","streamId":"$S","code":"$C\n","serverHttp":"https://a.test","serverWs":"wss://a.test/ws"})"));
    QTest::newRow("numeric childId") << json(u8(
        R"({"type":"tavrin_stream","streamId":"$S","code":"$C","serverHttp":"https://a.test","serverWs":"wss://a.test/ws","childId":5})"));
    QTest::newRow("numeric compact ci") << json(u8(
        R"({"t":"tq","s":"$S","c":"$C","h":"https://a.test","w":"wss://a.test/ws","ci":5})"));
    QTest::newRow("unknown type") << json(u8(
        R"({"type":"tavrin_streams","streamId":"$S","code":"$C","serverHttp":"https://a.test","serverWs":"wss://a.test/ws"})"));
    // $S0 expands to 37 characters in place of 36, so the stream id is no UUID although it begins
    // with one.
    QTest::newRow("compact with a bad stream id has no type") << json(u8(
        R"({"t":"tq","s":"$S0","c":"$C","h":"https://a.test","w":"wss://a.test/ws"})"));
    QTest::newRow("compact without routes and without w") << json(u8(
        R"({"t":"tq","s":"$S","c":"$C","h":"https://a.test"})"));
    QTest::newRow("share form of a custom-server camera") << json(u8(
        R"({"type":"tavrin_stream","streamId":"$S","code":"$C","serverHttp":"https://m.test/p","serverWs":""})"));
    // Text that starts like JSON is not searched for a link afterwards, even though the link in it
    // would be accepted alone.
    QTest::newRow("invalid JSON followed by a link") << QStringLiteral("{ %1").arg(link.arg(kStream, kCode));
    QTest::newRow("JSON array") << json(u8(R"([{"type":"tavrin_stream","streamId":"$S","code":"$C"}])"));
    QTest::newRow("bare UUID") << kStream;
    QTest::newRow("no scheme and host") << QStringLiteral("watch/%1?code=%2").arg(kStream, kCode);
    QTest::newRow("host named watch") << QStringLiteral("velmora://watch/?code=%1").arg(kCode);
    // The query is consulted only when "watch" is the last segment. The trailing slash adds an
    // empty segment, which counts as the stream id and fails.
    QTest::newRow("empty segment after watch") << QStringLiteral("https://h.test/watch/?streamId=%1&code=%2").arg(kStream, kCode);
    QTest::newRow("compact custom playback file:") << json(u8(
        R"({"t":"tq","s":"$S","c":"$C","m":[["x","","","","file:///etc/passwd"]]})"));
    // The raw string needs the delimiter j because the payload contains a closing bracket followed
    // by a quote, which would end a plain R"( literal early.
    QTest::newRow("full custom playback javascript:") << json(u8(
        R"j({"type":"tavrin_stream","streamId":"$S","code":"$C","connectionMethods":[{"method":"custom","web":"javascript:alert(1)"}]})j"));
    QTest::newRow("custom link playback javascript:")
        << watchLink("https://watch.test", "&method=custom&web=javascript%3Aalert%281%29");
    // An address named in the query that may not be loaded refuses the link. The reader does not
    // fall back to the link's own origin.
    QTest::newRow("link server file:")
        << watchLink("https://watch.test", "&serverHttp=file%3A%2F%2F%2Fetc%2Fpasswd");
    QTest::newRow("share form server qrc:") << json(u8(
        R"({"type":"tavrin_stream","streamId":"$S","code":"$C","serverHttp":"qrc:/x","serverWs":"wss://a.test/ws"})"));
    // A bad router makes the entry unusable even though its serverHttp is a proper web address,
    // and with no other entry the payload is refused.
    QTest::newRow("router that is not a web address") << json(u8(
        R"({"type":"tavrin_stream","streamId":"$S","code":"$C","connectionMethods":[{"method":"cloud",
            "serverHttp":"https://a.test","serverWs":"wss://a.test/ws","routerHttp":"ftp://a.test"}]})"));
    // A router key that is present but empty still takes the place of serverHttp. This differs
    // from the compact form, where an empty fourth item means that there is no router.
    QTest::newRow("empty router named in the only entry") << json(u8(
        R"({"type":"tavrin_stream","streamId":"$S","code":"$C","connectionMethods":[{"method":"cloud",
            "serverHttp":"https://a.test","serverWs":"wss://a.test/ws","routerHttp":""}]})"));
}

void TestPairingPayloadReader::refusedInputs()
{
    QFETCH(QString, text);
    const std::optional<ParsedPairing> parsed = PairingPayloadReader::decodePairingPayload(text);
    // The conditional guards the dereference, since the message may be built even when the check
    // passes and parsed is empty. On failure it prints what was wrongly accepted.
    QVERIFY2(!parsed, qPrintable(parsed ? describe(*parsed) : QString()));
}

// The first entry is a custom route without a playback address and drops out, so the direct route
// leads. Of its eight candidates three remain: the repeated address twice and 192.168.43.1. Empty,
// missing, malformed and file: addresses and the number 7 are skipped.
void TestPairingPayloadReader::fullPayloadKeepsUsableRoutesAsAlternatives()
{
    const QString text = json(u8(R"({"type":"tavrin_stream","streamId":"$S","code":"$C","childId":"k",
        "connectionMethods":[
        {"method":"custom","label":"Custom server","web":""},
        {"method":"direct","label":"Direct","serverHttp":"http://10.0.0.5:8787","serverWs":"ws://10.0.0.5:8787/ws",
         "hotspot":{"platform":"linux","supported":false,"running":false},
         "directCandidates":[{"serverHttp":"http://10.0.0.5:8787"},{"serverHttp":"http://10.0.0.5:8787"},
            {"serverHttp":""},{"serverWs":"ws://x"},{"serverHttp":"not a url at all"},{"serverHttp":"file:///tmp"},7,
            {"serverHttp":"http://192.168.43.1:8787"}]},
        {"method":"custom","label":"Custom server","web":"https://m.test/p"}]})"));
    const std::optional<ParsedPairing> parsed = PairingPayloadReader::decodePairingPayload(text);
    QVERIFY(parsed);
    QCOMPARE(parsed->alternatives.size(), size_t(2));
    // The leading pairing shows no candidates, although it describes the same route as
    // alternatives[0], which carries them. Code that needs the candidates of a full payload has to
    // look there.
    QCOMPARE(describe(*parsed),
        QStringLiteral("direct | http://10.0.0.5:8787 | ws://10.0.0.5:8787/ws | \"Direct\" | - | \"k\" | - | - | "
                       "{\"platform\":\"linux\",\"supported\":false,\"running\":false} | [] | 2"));
    QCOMPARE(describe(parsed->alternatives[0]),
        QStringLiteral("direct | http://10.0.0.5:8787 | ws://10.0.0.5:8787/ws | \"Direct\" | - | \"k\" | - | - | "
                       "{\"platform\":\"linux\",\"supported\":false,\"running\":false} | "
                       "[http://10.0.0.5:8787,http://10.0.0.5:8787,http://192.168.43.1:8787] | 0"));
    QCOMPARE(describe(parsed->alternatives[1]),
        QStringLiteral("custom |  |  | \"Custom server\" | \"https://m.test/p\" | \"k\" | - | - | - | [] | 0"));
}

// `route` is one compact array and `entry` the exact JSON text expected for it, so the order of
// the keys is compared as well as the values.
void TestPairingPayloadReader::compactDirectRouteGivesHotspotAndDistinctCandidates_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("entry");

    // The fields shared by the expected entries, without the opening brace and with a trailing
    // comma, so that each row can add its hotspot and candidates.
    const QString head = u8(R"("method":"direct","label":"Direct","serverHttp":"http://10.0.0.5:8787",)"
                                        R"("serverWs":"ws://10.0.0.5:8787/ws","web":"http://10.0.0.5:8787/w",)");
    // A single arg() call fills both %1 markers of a map, so the http and ws addresses of a
    // candidate share the host.
    const auto candidates = [](const QStringList &hosts) {
        QStringList maps;
        for (const QString &host : hosts)
            maps << u8(R"({"serverHttp":"http://%1:8787","serverWs":"ws://%1:8787/ws"})").arg(host);
        return u8(R"(,"directCandidates":[)") + maps.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    // These hosts follow the ones listed in the route, in this order, without those that are
    // already there.
    const QString fixed = QStringLiteral("192.168.43.1,192.168.49.1,192.168.137.1,10.0.0.1");
    QTest::newRow("hosts repeated and fixed ones listed again")
        << u8(R"(["d","http://10.0.0.5:8787","ws://10.0.0.5:8787/ws","","http://10.0.0.5:8787/w",)"
                          R"("Net","pw",8787,"linux",true,[" 10.0.0.5 ","","10.0.0.5","192.168.49.1",null]])")
        << QLatin1Char('{') + head
            + u8(R"("hotspot":{"ssid":"Net","password":"pw","platform":"linux","running":true,"supported":false})")
            + candidates(QStringList {QStringLiteral("10.0.0.5"), QStringLiteral("192.168.49.1"),
                QStringLiteral("192.168.43.1"), QStringLiteral("192.168.137.1"), QStringLiteral("10.0.0.1")})
            + QLatin1Char('}');
    // Without a usable port no candidate address can be formed, and the directCandidates key is
    // left out altogether. The text "true" is not the boolean, so running is false.
    QTest::newRow("port that is not a number: hotspot kept, no candidates")
        << u8(R"(["d","http://10.0.0.5:8787","ws://10.0.0.5:8787/ws","","http://10.0.0.5:8787/w",)"
                          R"(null,"",  "eighty","android","true"])")
        << QLatin1Char('{') + head
            + u8(R"("hotspot":{"ssid":"","password":"","platform":"android","running":false,"supported":true}})");
    // A port written as text is still read as a number. A host given as a plain string is ignored,
    // not taken as a list of one.
    QTest::newRow("port as text, hosts not a list: only the fixed hosts")
        << u8(R"(["d","http://10.0.0.5:8787","ws://10.0.0.5:8787/ws","","http://10.0.0.5:8787/w",)"
                          R"("","","8787","linux",false,"10.0.0.5"])")
        << QLatin1Char('{') + head
            + u8(R"("hotspot":{"ssid":"","password":"","platform":"linux","running":false,"supported":false})")
            + candidates(fixed.split(QLatin1Char(','))) + QLatin1Char('}');
}

void TestPairingPayloadReader::compactDirectRouteGivesHotspotAndDistinctCandidates()
{
    QFETCH(QString, route);
    QFETCH(QString, entry);
    const Json compact = parseJsonObject(json(u8(R"({"t":"tq","v":4,"s":"$S","c":"$C","m":[)") + route
                                              + QStringLiteral("]}")));
    // The expansion is called directly because decoding would already turn its result into a
    // ParsedPairing, where the intermediate JSON can no longer be seen.
    const std::optional<Json> full = PairingPayloadReader::expandCompactPairingPayload(compact);
    QVERIFY(full);
    QCOMPARE(dumpJson((*full)["connectionMethods"][0]), entry);
    // The compact text has no h, so the top-level server must have been taken from the route.
    QCOMPARE(dumpJson((*full)["serverHttp"]), QStringLiteral("\"http://10.0.0.5:8787\""));
}

void TestPairingPayloadReader::manualFallbacksServeOnlyPayloadsWithoutServers()
{
    const QString bare = json(u8(R"({"type":"tavrin_stream","streamId":"$S","code":"$C"})"));
    const QString https = QStringLiteral("https://own.test");
    const QString wss = QStringLiteral("wss://own.test/ws");
    // Without servers in the payload or from the caller there is nothing to connect to, so the
    // same text that succeeds below is refused here.
    QVERIFY(!PairingPayloadReader::decodePairingPayload(bare));
    std::optional<ParsedPairing> parsed = PairingPayloadReader::decodePairingPayload(bare, https, wss);
    QVERIFY(parsed);
    QCOMPARE(parsed->serverHttp, https);
    QCOMPARE(parsed->serverWs, wss);

    const QString named = json(u8(
        R"({"type":"tavrin_stream","streamId":"$S","code":"$C","serverHttp":"https://eu.test","serverWs":"wss://eu.test/ws"})"));
    // The fallbacks are passed again, but the payload names its own servers and those win.
    parsed = PairingPayloadReader::decodePairingPayload(named, https, wss);
    QVERIFY(parsed);
    QCOMPARE(parsed->serverHttp, QStringLiteral("https://eu.test"));
    QCOMPARE(parsed->serverWs, QStringLiteral("wss://eu.test/ws"));
}

void TestPairingPayloadReader::linkQueryDecodesPlusAndEitherHexCase()
{
    // A plus must become a space before the percent escapes are decoded. In the other order, %2b
    // would first turn into a plus and then wrongly into a space. The trailing "&x" has no equals
    // sign and must not upset the rest.
    const QString text = watchLink("https://v.test", "&childName=A+b%2bc%c3%a9%C3%A9&deviceName=&x");
    const std::optional<ParsedPairing> parsed = PairingPayloadReader::decodePairingPayload(text);
    QVERIFY(parsed);
    QCOMPARE(parsed->childName, QStringLiteral("A b+c\u00e9\u00e9"));
    // A key with nothing after its equals sign gives an empty text, while the childId that is not
    // in the link at all stays without a value.
    QCOMPARE(parsed->deviceName, QString());
    QCOMPARE(parsed->childId, std::nullopt);
}

namespace {

// Whatever the reader accepts holds two UUIDs and only addresses that may be loaded.
void checkInvariants(const ParsedPairing &p, bool alternative)
{
    // A failing QVERIFY leaves only this function, not the test that called it, so the caller has
    // to ask QTest::currentTestFailed() afterwards.
    QVERIFY(PairingPayloadReader::isPairingUuid(p.streamId));
    QVERIFY(PairingPayloadReader::isPairingUuid(p.code));
    // Empty is allowed because custom routes carry no server address.
    QVERIFY(p.serverHttp.isEmpty() || PairingPayloadReader::isWebAddress(p.serverHttp));
    QVERIFY(!p.web || p.web->isEmpty() || PairingPayloadReader::isWebAddress(*p.web));
    for (const QUrl &url : p.directCandidates)
        QVERIFY(PairingPayloadReader::isWebAddress(url.toString()));
    // Since an alternative holds no alternatives, the recursion below ends after one level.
    QVERIFY(!alternative || p.alternatives.empty());
    for (const ParsedPairing &a : p.alternatives)
        checkInvariants(a, true);
}

// Returns a damaged copy of the text; the seed itself stays intact for later rounds.
QByteArray mutate(QByteArray text, QRandomGenerator &random)
{
    static const QByteArray kPieces[] = {"{", "}", "[", "]", "\"", ",", ":", "null", "5", "true", "%", "%0", "+",
        "&", "=", "?", "/", "\\u0000", "\xff", "\xc3", "watch", "tq", "\n", "1e999", "-0", "javascript:", "file:"};
    const int edits = 1 + random.bounded(4);
    // Makes one to four edits, but stops once the text is empty, because there is no position left
    // to draw.
    for (int i = 0; i < edits && !text.isEmpty(); ++i) {
        const int at = random.bounded(int(text.size()));
        switch (random.bounded(4)) {
        case 0:
            text[at] = char(random.bounded(256));
            break;
        case 1:
            // Takes out one to eight bytes; a count that reaches past the end removes just what is
            // there.
            text.remove(at, 1 + random.bounded(8));
            break;
        case 2:
            text.insert(at, kPieces[random.bounded(int(std::size(kPieces)))]);
            break;
        default:
            text.truncate(at);
        }
    }
    return text;
}

} // namespace

void TestPairingPayloadReader::arbitraryInputNeverCrashesOrYieldsAnUnsafePairing()
{
    // Seeds: accepted inputs of each form, mutated; and plain random bytes. A fixed seed keeps a failure
    // reproducible.
    QList<QByteArray> seeds;
    seeds << watchLink("https://watch.test:8443").toUtf8()
          << watchLink("https://v.test", "&method=custom&web=https%3A%2F%2Fm.test%2Fp&childName=A+b").toUtf8()
          << json(u8(R"({"t":"tq","s":"$S","c":"$C","h":"https://a.test","w":"wss://a.test/ws","ci":"k"})")).toUtf8()
          << json(u8(R"({"type":"tavrin_stream","streamId":"$S","code":"$C","serverHttp":"https://a.test",
                "routerHttp":"https://r.test","serverWs":"wss://a.test/ws","childName":"M"})")).toUtf8()
          << watchLink("https://v.test", "&method=direct&serverHttp=http%3A%2F%2F10.0.0.5%3A8787").toUtf8()
          << json(u8(R"({"t":"tq","s":"$S","c":"$C","m":[["d","http://a:1","ws://a:1/ws","","",
                "n","p",8787,"linux",true,["h",1,null]],["x","","","","https://m.test"]]})")).toUtf8()
          << json(u8(R"({"type":"tavrin_stream","streamId":"$S","code":"$C","connectionMethods":[{"method":"direct",
                "serverHttp":"http://a:1","serverWs":"ws://a:1/ws","hotspot":{},"directCandidates":[{"serverHttp":"http://b"}]}]})"))
                 .toUtf8();
    QRandomGenerator random(20261215);
    QElapsedTimer clock;
    clock.start();
    int accepted = 0;
    // Stops after 30000 rounds or 20 seconds, whichever comes first, so a slow machine runs fewer
    // rounds of the same sequence.
    for (int round = 0; round < 30000 && clock.elapsed() < 20000; ++round) {
        QByteArray input;
        // One round in five uses 0 to 299 random bytes; the others damage a seed, which gets much
        // further into the reader.
        if (round % 5 == 0) {
            input.resize(random.bounded(300));
            for (char &c : input)
                c = char(random.bounded(256));
        } else {
            input = mutate(seeds[random.bounded(int(seeds.size()))], random);
        }
        // fromUtf8() replaces invalid byte sequences with a replacement character, so the reader
        // sees a proper QString even for random bytes.
        const std::optional<ParsedPairing> parsed = PairingPayloadReader::decodePairingPayload(QString::fromUtf8(input));
        if (parsed) {
            ++accepted;
            checkInvariants(*parsed, false);
            // Ends the loop at the first broken invariant and prints the input percent-encoded,
            // since raw it could hold zero bytes or line breaks that spoil the message.
            if (QTest::currentTestFailed())
                QFAIL(input.toPercentEncoding().constData());
        }
    }
    QVERIFY(accepted > 0); // the mutations reach the accepting paths, not only the first refusal
}

void TestPairingPayloadReader::deeplyNestedJsonIsRefused_data()
{
    QTest::addColumn<QString>("text");

    // Values that are turned into text are nested lists here: writing them out must not exhaust the stack.
    const QString deep = QString(200000, QLatin1Char('[')) + QString(200000, QLatin1Char(']'));
    // The brackets are balanced and the other fields are valid, so nothing but the depth and the
    // type of the value speaks against this text.
    QTest::newRow("as the stream id") << json(u8(R"({"type":"tavrin_stream","code":"$C","streamId":)")) + deep
            + QLatin1Char('}');
    QTest::newRow("as a compact route's server")
        << json(u8(R"({"t":"tq","s":"$S","c":"$C","m":[["c",)")) + deep + QStringLiteral("]]}");
    // The closing brackets never come, so a parser that recurses for each bracket would be 500000
    // levels deep before it met the error.
    QTest::newRow("unclosed") << QStringLiteral("{\"a\":") + QString(500000, QLatin1Char('['));
}

void TestPairingPayloadReader::deeplyNestedJsonIsRefused()
{
    QFETCH(QString, text);
    // Exhausting the stack would end the whole process, so reaching a normal refusal is already
    // half of what is tested.
    QVERIFY(!PairingPayloadReader::decodePairingPayload(text));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPairingPayloadReader)
