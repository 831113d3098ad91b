/*
 * Checks the pairing texts that let a viewer connect to a camera: the full JSON, the compact JSON,
 * and the QR text, which is a link when exactly one route is listed and the compact JSON
 * otherwise. inputs() turns a set of route bits into builder inputs, and full(), compact() and
 * routeLink() assemble the expected texts from written-out pieces. One group of tests compares the
 * builder's output with these texts byte for byte; another feeds the output to
 * PairingPayloadReader and checks that the same session, routes and addresses come back. The
 * remaining tests change single inputs to cover blanks, escaping and a running hotspot.
 */
#include <QtTest>

#include "tst_pairing_payload_builder.h"

#include "services/streaming/pairing_payload_builder.h"
#include "services/streaming/pairing_payload_reader.h"

namespace {

const QString kBuilderStream = QStringLiteral("3f2a9c1e-7b4d-4e21-9a55-0c6d8e1f2a3b");
const QString kBuilderCode = QStringLiteral("a1b2c3d4-e5f6-4789-8abc-def012345678");
const QString kChild = QStringLiteral("5d0c6b7e-1111-4222-8333-944455556666");

// The values are separate bits, so a row can combine routes in one int: Cloud | Local is 3, and 0
// means no route.
enum RouteSwitch { Cloud = 1, Local = 2, Direct = 4, Custom = 8 };

// Expected texts are written out with $S, $C, $K (stream, code, child) and $P (this build's platform), and go
// through a function: moc misreads braces and "//" inside macro arguments.
QString expand(const char *text)
{
    // The ids that are filled in contain no "$", so a later replacement cannot alter text inserted
    // by an earlier one.
    return QString::fromUtf8(text)
        .replace(QStringLiteral("$S"), kBuilderStream)
        .replace(QStringLiteral("$C"), kBuilderCode)
        .replace(QStringLiteral("$K"), kChild)
        .replace(QStringLiteral("$P"), DirectConnectionInfo::platformName());
}

// Returned by value, so a test can change one field, such as the child name or router, and build
// its own session from it.
StreamSession::Fields sessionFields()
{
    StreamSession::Fields f;
    f.streamId = kBuilderStream;
    f.code = kBuilderCode;
    f.serverHttp = QStringLiteral("https://eu1.velmora.example");
    f.serverWs = QStringLiteral("wss://eu1.velmora.example/ws");
    f.routerHttp = QStringLiteral("https://api.velmora.invalid"); // one of our own hosts: links to the viewer site
    f.childId = kChild;
    f.childName = QStringLiteral("Mia");
    return f;
}

// A camera with the given routes switched on, a LAN server on three hosts (one of them a hotspot gateway) and
// this edition's hotspot state: unsupported, not running, only the preferred network.
PairingPayloadBuilder::Inputs inputs(int routes, bool lanRunning = true)
{
    BabyMonitorSettings::Fields s;
    s.cloudStreaming = routes & Cloud;
    s.localNetworkStreaming = routes & Local;
    s.directConnectionStreaming = routes & Direct;
    // The custom server is enabled in every row, so the Custom bit alone decides whether its route
    // is listed.
    s.customStreamingServerEnabled = true;
    s.customStreamingServerStreaming = routes & Custom;
    s.localNetworkPort = 8787;
    s.directConnectionSsid = QStringLiteral("NurseryNet");
    s.directConnectionPassword = QStringLiteral("sleep well 42");
    s.customStreamingServerType = QStringLiteral("mediamtx");
    // The blanks around the publish template must not reach the output, and the playback template
    // names {code} twice, so the expected custom entry proves both trimming and repeated filling.
    s.customStreamingPublishUrl = QStringLiteral(" https://media.home.example:8889/{streamId}/whip ");
    s.customStreamingPlaybackUrl = QStringLiteral("https://media.home.example:8889/{streamId}/?k={code}&c={code}");
    s.customStreamingLowLatency = true;

    PairingPayloadBuilder::Inputs in {StreamSession(sessionFields())};
    in.settings = BabyMonitorSettings(s);
    // The trailing blank tells the forms apart: the full JSON keeps "Nursery PC " as stored, while
    // the compact JSON and the links carry "Nursery PC".
    in.deviceName = QStringLiteral("Nursery PC ");
    // With lanRunning false, in.lan keeps its default, and the builder then lists neither the
    // local nor the direct route.
    if (lanRunning)
        in.lan = LocalLanServerInfo(
            {QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5"), QStringLiteral("192.168.43.1")}, 8787,
            kBuilderStream, kBuilderCode);
    // The hotspot state is set only with the Direct bit, so a test that writes through in.direct
    // must ask for that route.
    if (routes & Direct) {
        DirectConnectionInfo state;
        state.preferredSsid = QStringLiteral("NurseryNet");
        state.preferredPassword = QStringLiteral("sleep well 42");
        state.message = QStringLiteral("M");
        in.direct = state;
    }
    return in;
}

const char *const kCloudEntry
    = R"({"method":"cloud","label":"Cloud","serverHttp":"https://eu1.velmora.example","serverWs":"wss://eu1.velmora.example/ws","routerHttp":"https://api.velmora.invalid","web":"https://watch.velmora.example/watch/$S?code=$C"})";
const char *const kLocalEntry
    = R"({"method":"local","label":"Local network","serverHttp":"http://192.168.1.20:8787","serverWs":"ws://192.168.1.20:8787/ws","web":"http://192.168.1.20:8787/watch/$S?code=$C","port":8787})";
// Six candidates are expected: the three LAN hosts in their given order, then three more fixed
// gateway addresses. The hotspot gateway already among the LAN hosts appears only once.
const char *const kDirectEntry
    = R"({"method":"direct","label":"Direct","serverHttp":"http://192.168.1.20:8787","serverWs":"ws://192.168.1.20:8787/ws","web":"http://192.168.1.20:8787/watch/$S?code=$C","directCandidates":[)"
      R"({"serverHttp":"http://192.168.1.20:8787","serverWs":"ws://192.168.1.20:8787/ws","web":"http://192.168.1.20:8787/watch/$S?code=$C"},)"
      R"({"serverHttp":"http://10.0.0.5:8787","serverWs":"ws://10.0.0.5:8787/ws","web":"http://10.0.0.5:8787/watch/$S?code=$C"},)"
      R"({"serverHttp":"http://192.168.43.1:8787","serverWs":"ws://192.168.43.1:8787/ws","web":"http://192.168.43.1:8787/watch/$S?code=$C"},)"
      R"({"serverHttp":"http://192.168.49.1:8787","serverWs":"ws://192.168.49.1:8787/ws","web":"http://192.168.49.1:8787/watch/$S?code=$C"},)"
      R"({"serverHttp":"http://192.168.137.1:8787","serverWs":"ws://192.168.137.1:8787/ws","web":"http://192.168.137.1:8787/watch/$S?code=$C"},)"
      R"({"serverHttp":"http://10.0.0.1:8787","serverWs":"ws://10.0.0.1:8787/ws","web":"http://10.0.0.1:8787/watch/$S?code=$C"}],)"
      R"("platform":"$P","interchangeable":false,"hotspot":{"platform":"$P","supported":false,"running":false,"preferredSsid":"NurseryNet","preferredPassword":"sleep well 42","message":"M"}})";
// The playback protocol text follows the low-latency switch, which inputs() turns on; with it off
// the entry says "HLS".
const char *const kCustomEntry
    = R"({"method":"custom","label":"Custom server","serverType":"mediamtx","publishProtocol":"WHIP","playbackProtocol":"WebRTC/WHEP or LL-HLS","publishUrl":"https://media.home.example:8889/$S/whip","web":"https://media.home.example:8889/$S/?k=$C&c=$C","features":["audio","video"],"unsupportedFeatures":["twoWayTalk","motionAlerts","soundAlerts","nightLight","lullabies","approval"]})";

// Position gives each value its meaning: route letter, HTTP address, WebSocket address, router,
// web link. A route without one of them writes "" there, so the web link stays at index 4.
const char *const kCloudArray
    = R"(["c","https://eu1.velmora.example","wss://eu1.velmora.example/ws","https://api.velmora.invalid","https://watch.velmora.example/watch/$S?code=$C"])";
const char *const kLocalArray
    = R"(["l","http://192.168.1.20:8787","ws://192.168.1.20:8787/ws","","http://192.168.1.20:8787/watch/$S?code=$C"])";
// After the web link come hotspot name, password, port, platform, running flag and candidate
// hosts. Name and password are empty because the hotspot is not running; the preferred network
// appears only in the full JSON and the link.
const char *const kDirectArray
    = R"(["d","http://192.168.1.20:8787","ws://192.168.1.20:8787/ws","","http://192.168.1.20:8787/watch/$S?code=$C","","",8787,"$P",false,["192.168.1.20","10.0.0.5","192.168.43.1","192.168.49.1","192.168.137.1","10.0.0.1"]])";
const char *const kCustomArray = R"(["x","","","","https://media.home.example:8889/$S/?k=$C&c=$C","mediamtx"])";

// Entries must already be expanded, since they are joined as they are. An empty list gives
// "connectionMethods":[], which the rows without a usable route expect.
QString full(const char *top, const char *web, const QStringList &entries)
{
    return expand(R"({"type":"tavrin_stream","version":3,"streamId":"$S","code":"$C",)") + expand(top)
        + expand(R"(,"childId":"$K","childName":"Mia","deviceName":"Nursery PC ","web":)") + expand(web)
        + QStringLiteral(",\"connectionMethods\":[") + entries.join(QLatin1Char(',')) + QStringLiteral("]}");
}

// Counterpart of full() for the short keys. The device name is written without its trailing blank,
// and an empty list gives "m":[].
QString compact(const char *hw, const QStringList &arrays)
{
    return expand(R"({"t":"tq","v":4,"s":"$S","c":"$C",)") + expand(hw)
        + expand(R"(,"ci":"$K","cn":"Mia","dn":"Nursery PC","m":[)") + arrays.join(QLatin1Char(','))
        + QStringLiteral("]}");
}

const char *const kLinkHead = "https://watch.velmora.example/watch/$S?code=$C&method=";
// Link values are form-encoded: a blank becomes "+", and the blank at the end of the device name
// is gone.
const char *const kLinkNames = "&childId=$K&childName=Mia&deviceName=Nursery+PC";
const char *const kLinkLan = "&serverHttp=http%3A%2F%2F192.168.1.20%3A8787&serverWs=ws%3A%2F%2F192.168.1.20%3A8787%2Fws"
                             "&web=http%3A%2F%2F192.168.1.20%3A8787%2Fwatch%2F$S%3Fcode%3D$C&port=8787";

// Parameter order matters because links are compared as whole strings: method first, then the
// names, then what the route adds in rest.
QString routeLink(const char *method, const char *rest)
{
    return expand(kLinkHead) + QString::fromLatin1(method) + expand(kLinkNames) + expand(rest);
}

} // namespace

// Qt Test runs this once before the first test, so the viewer site is set before any builder makes
// a link. Without it the expected links would depend on the environment.
void TestPairingPayloadBuilder::initTestCase()
{
    qputenv("VELMORA_PUBLIC_VIEWER_BASE", "https://watch.velmora.example");
}

void TestPairingPayloadBuilder::formsAreByteExact_data()
{
    QTest::addColumn<int>("routes");
    QTest::addColumn<bool>("lanRunning");
    QTest::addColumn<QString>("fullJson");
    QTest::addColumn<QString>("compactJson");
    QTest::addColumn<QString>("qr");

    // The same expanded entries serve the single-route and the combined rows, so a route must come
    // out identical whichever other routes are listed beside it.
    const QString cloudEntry = expand(kCloudEntry), localEntry = expand(kLocalEntry);
    const QString directEntry = expand(kDirectEntry), customEntry = expand(kCustomEntry);
    const QString cloudArray = expand(kCloudArray), localArray = expand(kLocalArray);
    const QString directArray = expand(kDirectArray), customArray = expand(kCustomArray);
    // The top level repeats the addresses of the first listed route: the session's own for cloud,
    // the LAN server's for local and direct.
    const char *cloudTop = R"("serverHttp":"https://eu1.velmora.example","serverWs":"wss://eu1.velmora.example/ws","routerHttp":"https://api.velmora.invalid")";
    const char *lanTop = R"("serverHttp":"http://192.168.1.20:8787","serverWs":"ws://192.168.1.20:8787/ws")";
    const char *cloudWeb = R"("https://watch.velmora.example/watch/$S?code=$C")";
    const char *lanWeb = R"("http://192.168.1.20:8787/watch/$S?code=$C")";
    // The compact "h" holds the router when the session has one, not the session's own HTTP
    // address as "serverHttp" does in the full form.
    const char *cloudHw = R"("h":"https://api.velmora.invalid","w":"wss://eu1.velmora.example/ws")";
    const char *lanHw = R"("h":"http://192.168.1.20:8787","w":"ws://192.168.1.20:8787/ws")";

    const QString cloudCompact = compact(cloudHw, {cloudArray});
    // The LAN server runs here too, yet only the cloud entry is expected: a running server adds no
    // route unless its switch is on.
    QTest::newRow("cloud only: the session's web link")
        << int(Cloud) << true << full(cloudTop, cloudWeb, {cloudEntry}) << cloudCompact
        << expand("https://watch.velmora.example/watch/$S?code=$C");
    QTest::newRow("local only: the viewer-site link with the LAN addresses")
        << int(Local) << true << full(lanTop, lanWeb, {localEntry}) << compact(lanHw, {localArray})
        << routeLink("local", kLinkLan);
    QTest::newRow("direct only: the preferred network from the settings")
        << int(Direct) << true << full(lanTop, lanWeb, {directEntry}) << compact(lanHw, {directArray})
        << routeLink("direct",
               "&serverHttp=http%3A%2F%2F192.168.1.20%3A8787&serverWs=ws%3A%2F%2F192.168.1.20%3A8787%2Fws"
               "&web=http%3A%2F%2F192.168.1.20%3A8787%2Fwatch%2F$S%3Fcode%3D$C&port=8787"
               "&platform=$P&interchangeable=false&directRunning=false&ssid=NurseryNet&password=sleep+well+42");
    // Without an address the full form writes null for both server fields, while the compact form
    // writes empty strings.
    QTest::newRow("custom only: no signalling addresses")
        << int(Custom) << true
        << full(R"("serverHttp":null,"serverWs":null)", R"("https://media.home.example:8889/$S/?k=$C&c=$C")",
               {customEntry})
        << compact(R"("h":"","w":"")", {customArray})
        << routeLink("custom", "&web=https%3A%2F%2Fmedia.home.example%3A8889%2F$S%2F%3Fk%3D$C%26c%3D$C&serverType=mediamtx");
    // With two routes no single link can describe the pairing, so the expected QR text is the
    // compact JSON itself.
    const QString cloudLocal = compact(cloudHw, {cloudArray, localArray});
    QTest::newRow("cloud and local: two arrays, no link")
        << int(Cloud | Local) << true << full(cloudTop, cloudWeb, {cloudEntry, localEntry}) << cloudLocal
        << cloudLocal;
    const QString all = compact(cloudHw, {cloudArray, localArray, directArray, customArray});
    QTest::newRow("all four, in their order")
        << int(Cloud | Local | Direct | Custom) << true
        << full(cloudTop, cloudWeb, {cloudEntry, localEntry, directEntry, customEntry}) << all << all;
    // Without routes the router is missing from the full form's top level, but the compact form
    // still carries it in "h".
    const QString noneFull
        = full(R"("serverHttp":"https://eu1.velmora.example","serverWs":"wss://eu1.velmora.example/ws")", cloudWeb, {});
    const QString noneCompact = compact(cloudHw, {});
    QTest::newRow("no route: the session's addresses, no router at the top")
        << 0 << true << noneFull << noneCompact << noneCompact;
    // Both switches are on, but neither route can work without a LAN server, so the texts equal
    // those of the row with no route.
    QTest::newRow("local and direct without a LAN server: as no route")
        << int(Local | Direct) << false << noneFull
        << noneCompact << noneCompact;
}

void TestPairingPayloadBuilder::formsAreByteExact()
{
    QFETCH(int, routes);
    QFETCH(bool, lanRunning);
    QFETCH(QString, fullJson);
    QFETCH(QString, compactJson);
    QFETCH(QString, qr);

    const PairingPayloadBuilder builder(inputs(routes, lanRunning));
    QCOMPARE(builder.pairingPayload(), fullJson);
    QCOMPARE(builder.compactPairingPayload(), compactJson);
    QCOMPARE(builder.qrPairingPayload(), qr);
    // The optional link exists exactly when the QR text differs from the compact JSON, which ties
    // the fallback to the same condition in every row.
    QCOMPARE(builder.singleConnectionMethodUrl().has_value(), qr != compactJson);
}

// The serverHttp column holds the address expected from the JSON forms, which is that of the first
// listed route. For custom alone it is empty, and for local with custom it is the LAN address.
void TestPairingPayloadBuilder::readerReadsBackEveryForm_data()
{
    QTest::addColumn<int>("routes");
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QString>("serverHttp");

    const QString cloud = QStringLiteral("https://api.velmora.invalid"); // the router is the address to ask
    const QString lan = QStringLiteral("http://192.168.1.20:8787");
    QTest::newRow("cloud") << int(Cloud) << QStringList {QStringLiteral("cloud")} << cloud;
    QTest::newRow("local") << int(Local) << QStringList {QStringLiteral("local")} << lan;
    QTest::newRow("direct") << int(Direct) << QStringList {QStringLiteral("direct")} << lan;
    QTest::newRow("custom") << int(Custom) << QStringList {QStringLiteral("custom")} << QString();
    QTest::newRow("cloud and local") << int(Cloud | Local)
                                     << QStringList {QStringLiteral("cloud"), QStringLiteral("local")} << cloud;
    QTest::newRow("local and custom") << int(Local | Custom)
                                      << QStringList {QStringLiteral("local"), QStringLiteral("custom")} << lan;
    QTest::newRow("all four") << int(Cloud | Local | Direct | Custom)
                              << QStringList {QStringLiteral("cloud"), QStringLiteral("local"),
                                     QStringLiteral("direct"), QStringLiteral("custom")}
                              << cloud;
    QTest::newRow("none") << 0 << QStringList {} << cloud; // the full form's top level names no router then
}

void TestPairingPayloadBuilder::readerReadsBackEveryForm()
{
    QFETCH(int, routes);
    QFETCH(QStringList, methods);
    QFETCH(QString, serverHttp);

    const PairingPayloadBuilder builder(inputs(routes));
    const std::optional<QString> single = builder.singleConnectionMethodUrl();
    // A link is offered for exactly one listed method, neither for none nor for several.
    QCOMPARE(single.has_value(), methods.size() == 1);
    struct Form
    {
        const char *name;
        QString text;
        QString deviceName;
    };
    // The QR text repeats either the link or the compact JSON, so both of these carry the trimmed
    // device name; only the full form keeps the trailing blank.
    QList<Form> forms {{"full", builder.pairingPayload(), QStringLiteral("Nursery PC ")},
        {"compact", builder.compactPairingPayload(), QStringLiteral("Nursery PC")},
        {"QR", builder.qrPairingPayload(), QStringLiteral("Nursery PC")}};
    if (single)
        forms.append({"link", *single, QStringLiteral("Nursery PC")});
    for (const Form &form : forms) {
        const std::optional<ParsedPairing> parsed = PairingPayloadReader::decodePairingPayload(form.text);
        // A failed check leaves the test function here, so the lines below can dereference parsed.
        // The form's name is the failure message, as all forms share one data row.
        QVERIFY2(parsed, form.name);
        QCOMPARE(parsed->streamId, kBuilderStream);
        QCOMPARE(parsed->code, kBuilderCode);
        // The reader reports the first listed route as the main one, and cloud when the list is
        // empty.
        QCOMPARE(parsed->method, methods.value(0, QStringLiteral("cloud")));
        // The QR form may be JSON or a link depending on the row, so the text's first character
        // decides, not the form's name.
        const bool json = form.text.startsWith(QLatin1Char('{'));
        const bool cloudLink = !json && methods.value(0) == QLatin1String("cloud");
        if (!cloudLink) { // a cloud link is the session's web link, which names neither child nor device
            QCOMPARE(parsed->childId, kChild);
            QCOMPARE(parsed->childName, QStringLiteral("Mia"));
            QCOMPARE(parsed->deviceName, form.deviceName);
        }
        // This one combination differs from the column: with no route the full form has no router
        // at the top, so the reader returns the session's own HTTP address.
        if (json && methods.isEmpty() && QLatin1String(form.name) == QLatin1String("full"))
            QCOMPARE(parsed->serverHttp, QStringLiteral("https://eu1.velmora.example"));
        else if (json || serverHttp.startsWith(QLatin1String("http://"))) // other links name the viewer site
            QCOMPARE(parsed->serverHttp, serverHttp);
        QStringList alternatives;
        for (const ParsedPairing &alternative : parsed->alternatives)
            alternatives << alternative.method;
        // JSON forms give one alternative for each listed route, including the main one, in the
        // same order as methods. A link gives none.
        QCOMPARE(alternatives, json ? methods : QStringList {});
        if (methods.value(0) == QLatin1String("custom"))
            QCOMPARE(parsed->web, expand("https://media.home.example:8889/$S/?k=$C&c=$C"));
        if (methods.contains(QStringLiteral("direct")) && json) {
            // The position in methods can index alternatives because the two lists were just
            // compared as equal.
            const ParsedPairing &direct = parsed->alternatives[methods.indexOf(QStringLiteral("direct"))];
            QCOMPARE(direct.directCandidates.size(), 6);
            QCOMPARE(direct.directCandidates.first(), QUrl(QStringLiteral("http://192.168.1.20:8787")));
        }
    }
}

void TestPairingPayloadBuilder::textsAreEscapedOnlyWhereNeeded()
{
    StreamSession::Fields f = sessionFields();
    // The name mixes a two-byte and a three-byte UTF-8 character with quotes, a backslash and a
    // line break, so each kind of escaping is exercised.
    f.childName = QStringLiteral("Zo\u00eb \"B\\o\"\n\u5b9d");
    PairingPayloadBuilder::Inputs in = inputs(Local);
    in.session = StreamSession(f);
    const PairingPayloadBuilder builder(in);
    // In JSON only the quotes, the backslash and the line break are escaped; the characters
    // outside ASCII stay as they are.
    const QString escaped = QStringLiteral("\"Zo\u00eb \\\"B\\\\o\\\"\\n\u5b9d\"");
    QVERIFY(builder.pairingPayload().contains(QStringLiteral("\"childName\":") + escaped));
    QVERIFY(builder.compactPairingPayload().contains(QStringLiteral("\"cn\":") + escaped));
    // In the link each UTF-8 byte outside ASCII is percent-encoded, so ë gives %C3%AB. The closing
    // "&" proves that nothing follows the encoded line break and last character.
    QVERIFY(builder.qrPairingPayload().contains(
        QStringLiteral("&childName=Zo%C3%AB+%22B%5Co%22%0A%E5%AE%9D&")));
    QCOMPARE(PairingPayloadReader::decodePairingPayload(builder.qrPairingPayload())->childName, f.childName);
    QCOMPARE(PairingPayloadReader::decodePairingPayload(builder.compactPairingPayload())->childName, f.childName);
}

void TestPairingPayloadBuilder::blankDeviceNameAndRouterAreLeftOut()
{
    StreamSession::Fields f = sessionFields();
    // A router of blanks counts as absent: the full form leaves it out at the top and in the cloud
    // entry, and the compact "h" falls back to the session's HTTP address.
    f.routerHttp = QStringLiteral("  ");
    PairingPayloadBuilder::Inputs in = inputs(Cloud | Custom);
    in.session = StreamSession(f);
    in.deviceName = QStringLiteral("   ");
    PairingPayloadBuilder builder(in);
    const Json full = parseJsonObject(builder.pairingPayload());
    const Json compact = parseJsonObject(builder.compactPairingPayload());
    QCOMPARE(toQString(full["deviceName"].get<std::string>()), in.deviceName); // as stored
    QVERIFY(!full.contains("routerHttp"));
    QVERIFY(!full["connectionMethods"][0].contains("routerHttp"));
    QVERIFY(!compact.contains("dn"));
    QCOMPARE(toQString(compact["h"].get<std::string>()), f.serverHttp);
    QCOMPARE(PairingPayloadReader::decodePairingPayload(builder.pairingPayload())->serverHttp, f.serverHttp);

    // Cloud goes off and local comes on while custom stays, so the list must be local, then
    // custom. Local counts because inputs() sets up a running LAN server by default.
    in.settings = in.settings.copyWith({.cloudStreaming = false, .localNetworkStreaming = true});
    builder = PairingPayloadBuilder(in);
    QCOMPARE(builder.listedRoutes(), (QList {PairingPayloadBuilder::Route::Local, PairingPayloadBuilder::Route::Custom}));
    // Switching custom off leaves local alone, so a single link exists and can be dereferenced
    // below. The blank device name drops its whole parameter.
    in.settings = in.settings.copyWith({.customStreamingServerStreaming = false});
    builder = PairingPayloadBuilder(in);
    QVERIFY(!builder.singleConnectionMethodUrl()->contains(QStringLiteral("deviceName")));
}

void TestPairingPayloadBuilder::customRouteWithEmptyPlaybackTemplate()
{
    PairingPayloadBuilder::Inputs in = inputs(Custom);
    in.settings = in.settings.copyWith({.customStreamingPlaybackUrl = QStringLiteral("  "),
        .customStreamingLowLatency = false});
    const PairingPayloadBuilder builder(in);
    // The web parameter stays in the link with an empty value when the playback template is blank.
    QCOMPARE(builder.qrPairingPayload(), routeLink("custom", "&web=&serverType=mediamtx"));
    QVERIFY(builder.pairingPayload().contains(QStringLiteral("\"playbackProtocol\":\"HLS\"")));
    // Nothing to open: the viewer side finds no usable route in the JSON forms.
    QVERIFY(!PairingPayloadReader::decodePairingPayload(builder.compactPairingPayload()));
}

void TestPairingPayloadBuilder::runningHotspotGivesItsOwnNetwork()
{
    PairingPayloadBuilder::Inputs in = inputs(Direct);
    in.direct->running = true;
    in.direct->ssid = QStringLiteral(" Opened ");
    // The link trims the network name to "Opened" and replaces the empty password with the
    // preferred one, "sleep well 42".
    in.direct->password = QString();
    PairingPayloadBuilder builder(in);
    QVERIFY(builder.qrPairingPayload().endsWith(
        QStringLiteral("&directRunning=true&ssid=Opened&password=sleep+well+42")));
    // Adding cloud makes two routes, so the QR text is no longer a link, and direct moves to index
    // 1 in "m" and in the reader's alternatives.
    in.settings = in.settings.copyWith({.cloudStreaming = true});
    builder = PairingPayloadBuilder(in);
    const Json compact = parseJsonObject(builder.compactPairingPayload());
    // The compact array takes the running network as stored: the blanks around the name stay, and
    // the empty password is not replaced by the preferred one as in the link.
    QCOMPARE(dumpJson(compact["m"][1][5]) + dumpJson(compact["m"][1][6]) + dumpJson(compact["m"][1][9]),
        QStringLiteral("\" Opened \"\"\"true"));
    const ParsedPairing direct = PairingPayloadReader::decodePairingPayload(builder.compactPairingPayload())->alternatives[1];
    QCOMPARE(dumpJson(*direct.hotspot), expand(R"({"ssid":" Opened ","password":"","platform":"$P","running":true,"supported":false})"));
}

void TestPairingPayloadBuilder::templatesFillEveryMarker_data()
{
    QTest::addColumn<QString>("urlTemplate");
    QTest::addColumn<QString>("url");

    // The tab, blank and line break at the ends go, and each {code} is filled, not just the first.
    QTest::newRow("two code markers, trimmed") << QStringLiteral(" \thttps://m.test/{streamId}?a={code}&b={code}\n")
                                               << QStringLiteral("https://m.test/S?a=C&b=C");
    QTest::newRow("no marker") << QStringLiteral("https://m.test/live") << QStringLiteral("https://m.test/live");
    // Markers that differ only in case are left in the address as plain text, with no error.
    QTest::newRow("markers are case-sensitive") << QStringLiteral("https://m.test/{StreamId}/{CODE}")
                                                << QStringLiteral("https://m.test/{StreamId}/{CODE}");
}

void TestPairingPayloadBuilder::templatesFillEveryMarker()
{
    QFETCH(QString, urlTemplate);
    QFETCH(QString, url);
    // The code is passed before the stream id. Both are strings, so swapping them would compile,
    // but the first row would then give "/C?a=S&b=S" and fail.
    QCOMPARE(PairingPayloadBuilder::resolveCustomServerUrl(urlTemplate, QStringLiteral("C"), QStringLiteral("S")), url);
}

QTEST_GUILESS_MAIN(TestPairingPayloadBuilder)
