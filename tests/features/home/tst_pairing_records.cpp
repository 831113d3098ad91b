/*
 * Checks from tables, without any server, the steps that turn pairing texts into a saved camera:
 * reading what the user typed or what a camera on the local network answered, judging a looked-up
 * route, and merging pairing, route and current child into a history item. The helpers pairing and
 * route build the inputs for the merge, with addresses that differ by source so that a wrong
 * winner shows up. Rows are read by column name, so the names in a _data slot and in its QFETCH
 * and QTEST lines have to agree.
 */
#include <QtTest>

#include "features/home/local_pairing_payload.h"
#include "features/home/manual_pairing.h"
#include "features/home/paired_camera.h"
#include "services/streaming/pairing_payload_reader.h"

namespace {

const QString kStream = QStringLiteral("5b0c3c9e-1f2a-4c3d-9e8f-0a1b2c3d4e5f");
const QString kCode = QStringLiteral("9d8c7b6a-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
// Handed to the manual parser as the app's own servers; kApi coming back in a result means that
// the text named no server.
const QString kApi = QStringLiteral("https://api.example.test");
const QString kRelay = QStringLiteral("wss://relay.example.test/ws");

// Only the three names vary; nullopt means that the pairing did not carry that name, which lets
// the next source in line supply it.
ParsedPairing pairing(std::optional<QString> deviceName, std::optional<QString> childId = std::nullopt,
    std::optional<QString> childName = std::nullopt)
{
    ParsedPairing p;
    p.streamId = kStream;
    p.code = kCode;
    p.serverHttp = QStringLiteral("http://10.0.0.5:8787");
    p.serverWs = QStringLiteral("ws://10.0.0.5:8787/ws");
    p.method = QStringLiteral("local");
    p.deviceName = std::move(deviceName);
    p.childId = std::move(childId);
    p.childName = std::move(childName);
    return p;
}

StreamRoute route(const char *json)
{
    return StreamRoute::fromJson(Json::parse(json));
}

} // namespace

// Registers the two types with Qt's metatype system, by which test columns carry their values. The
// macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(ParsedPairing)
Q_DECLARE_METATYPE(StreamRoute)

class TestPairingRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void savedItem_data();
    void savedItem();
    void usableRoute_data();
    void usableRoute();
    void manualParse_data();
    void manualParse();
    void localAnswer_data();
    void localAnswer();
};

// The rows pin down who supplies each field. The device name comes from the route's metadata if
// not blank, then from the pairing, then from the metadata's model or platform. The camera is
// named after the device or, without one, after the child. Child id and child name are settled
// separately and fall back to the current child.
void TestPairingRecords::savedItem_data()
{
    QTest::addColumn<ParsedPairing>("paired");
    QTest::addColumn<StreamRoute>("answer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("deviceName");
    QTest::addColumn<QString>("childId");
    QTest::addColumn<QString>("childName");
    QTest::addColumn<QString>("serverHttp");
    QTest::addColumn<QString>("serverWs");
    using Opt = std::optional<QString>;

    QTest::newRow("no metadata: the pairing's names, the pairing's addresses")
        << pairing(Opt("Hall phone"), Opt("c-1"), Opt("Ada")) << route("{}") << "Hall phone" << Opt("Hall phone")
        << "c-1" << "Ada" << "http://10.0.0.5:8787" << "ws://10.0.0.5:8787/ws";
    // deviceName stays absent here although name becomes Mia, which is why that column is an
    // optional.
    QTest::newRow("nobody named: the current child, the camera named after it")
        << pairing(std::nullopt) << route("{}") << "Mia" << Opt() << "child-now" << "Mia"
        << "http://10.0.0.5:8787" << "ws://10.0.0.5:8787/ws";
    QTest::newRow("blank deviceName, trimmed model")
        << pairing(std::nullopt)
        << route(R"({"metadata":{"deviceName":"  ","deviceModel":" Pixel 7 ","childId":"c-9","childName":"Bo"}})")
        << "Pixel 7" << Opt("Pixel 7") << "c-9" << "Bo" << "http://10.0.0.5:8787" << "ws://10.0.0.5:8787/ws";
    // Trimming applies to the metadata but not to the pairing's name, so the spaces around Nursery
    // survive.
    QTest::newRow("the pairing's device name wins over the model, kept as it came")
        << pairing(Opt(" Nursery ")) << route(R"({"metadata":{"deviceName":"","deviceModel":" Pixel 7 "}})")
        << " Nursery " << Opt(" Nursery ") << "child-now" << "Mia" << "http://10.0.0.5:8787"
        << "ws://10.0.0.5:8787/ws";
    QTest::newRow("metadata device name cleaned, then platform")
        << pairing(std::nullopt) << route(R"({"metadata":{"platform":" android "}})") << "android" << Opt("android")
        << "child-now" << "Mia" << "http://10.0.0.5:8787" << "ws://10.0.0.5:8787/ws";
    // The number 7 is no usable child id, so c-1 from the pairing stands; the pairing has no child
    // name, so that comes from the current child, Mia.
    QTest::newRow("route addresses win; a non-text child id names nothing")
        << pairing(Opt("Cam"), Opt("c-1"))
        << route(R"({"serverHttp":"http://192.168.7.2:8787","serverWs":"ws://192.168.7.2:8787/ws",
                     "metadata":{"childId":7,"deviceName":"Crib"}})")
        << "Crib" << Opt("Crib") << "c-1" << "Mia" << "http://192.168.7.2:8787" << "ws://192.168.7.2:8787/ws";
}

void TestPairingRecords::savedItem()
{
    QFETCH(ParsedPairing, paired);
    QFETCH(StreamRoute, answer);
    const ChildProfile current = ChildProfile::fromJson(Json::parse(R"({"id":"child-now","name":"Mia"})"));
    // The time is passed in, so lastConnected can be compared exactly.
    const Timestamp now = Timestamp::now();
    const StreamHistoryItem item = PairedCamera::fromRoute(paired, answer, current, now);
    QTEST(item.name(), "name");
    QTEST(item.deviceName(), "deviceName");
    QTEST(item.childId().value_or(QString()), "childId");
    QTEST(item.childName().value_or(QString()), "childName");
    QTEST(item.serverHttp(), "serverHttp");
    QTEST(item.serverWs(), "serverWs");
    QCOMPARE(item.streamId(), kStream);
    QCOMPARE(item.code(), kCode);
    QCOMPARE(item.connectionMethod(), QStringLiteral("local"));
    QCOMPARE(item.lastConnected(), now);
    QVERIFY(!item.thumbnailBase64());
}

// An absent address is fine because the pairing's own then stands, but one that is present has to
// be non-empty and of the right scheme: http or https for serverHttp, ws or wss for serverWs.
void TestPairingRecords::usableRoute_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("usable");
    QTest::newRow("no addresses: the pairing's stand") << "{}" << true;
    QTest::newRow("http and ws") << R"({"serverHttp":"http://h:1","serverWs":"ws://h:1/ws"})" << true;
    QTest::newRow("https and wss") << R"({"serverHttp":"https://h","serverWs":"wss://h/ws"})" << true;
    QTest::newRow("empty http") << R"({"serverHttp":""})" << false;
    QTest::newRow("empty ws") << R"({"serverWs":""})" << false;
    QTest::newRow("file http") << R"({"serverHttp":"file:///etc/passwd"})" << false;
    QTest::newRow("http as ws") << R"({"serverWs":"http://h/ws"})" << false;
    // The delimiter j is needed because the text itself contains a closing parenthesis followed by
    // a quote, which would end a plain raw string early.
    QTest::newRow("javascript") << R"j({"serverHttp":"javascript:alert(1)"})j" << false;
}

void TestPairingRecords::usableRoute()
{
    QFETCH(QString, json);
    QTEST(PairedCamera::isUsableRoute(route(json.toUtf8().constData())), "usable");
}

// In rows that do not parse the last two columns stay empty, as the test returns before reading
// them.
void TestPairingRecords::manualParse_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("streamId");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QString>("serverHttp");
    QTest::addColumn<QString>("method");
    const QString link = QStringLiteral("https://cams.example.test/watch/%1?code=%2").arg(kStream, kCode);
    QTest::newRow("stream id and code: cloud on the app's servers") << kCode << kStream << true << kApi << "cloud";
    QTest::newRow("padded") << (" " + kCode + "\n") << (" " + kStream) << true << kApi << "cloud";
    QTest::newRow("stream id without a code") << "" << kStream << false << "" << "";
    // A link in the stream id field brings its own server and code, so the result has kCode and
    // not the typed text.
    QTest::newRow("link in the first field, code ignored") << "not-a-code" << link << true
                                                          << "https://cams.example.test" << "cloud";
    QTest::newRow("link in the code field alone") << link << "" << true << "https://cams.example.test" << "cloud";
    QTest::newRow("payload without servers: the app's")
        << "" << QString(R"({"type":"tavrin_stream","streamId":"%1","code":"%2"})").arg(kStream, kCode) << true << kApi
        << "cloud";
    // Two routes are listed and the first supplies server and method.
    QTest::newRow("compact cloud then local: the first, no question")
        << ""
        << QString(R"({"t":"tq","s":"%1","c":"%2","m":[["c","https://a.test","wss://a.test/ws"],)"
                   R"(["l","http://10.0.0.5:8787","ws://10.0.0.5:8787/ws"]]})")
               .arg(kStream, kCode)
        << true << "https://a.test" << "cloud";
    QTest::newRow("two texts that are not codes") << "abc" << "def" << false << "" << "";
    QTest::newRow("both blank") << " " << "" << false << "" << "";
}

void TestPairingRecords::manualParse()
{
    QFETCH(QString, code);
    QFETCH(QString, streamId);
    QFETCH(bool, parses);
    // The code is the first argument and the stream id the last, with both servers between them;
    // all four are strings, so a swap would still compile.
    const std::optional<ParsedPairing> parsed = ManualPairing::parse(code, kApi, kRelay, streamId);
    QCOMPARE(parsed.has_value(), parses);
    if (!parsed)
        return;
    QCOMPARE(parsed->streamId, kStream);
    QCOMPARE(parsed->code, kCode);
    QTEST(parsed->serverHttp, "serverHttp");
    QTEST(parsed->method, "method");
}

void TestPairingRecords::localAnswer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("typedCode");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("code");
    const QString inner = QString(R"({"type":"tavrin_stream","streamId":"%1","serverHttp":"http://10.9.9.9:8787",)"
                                  R"("serverWs":"ws://10.9.9.9:8787/ws","childName":"Ada"})")
                              .arg(kStream);
    Json camera = Json::object();
    camera["ok"] = true;
    camera["type"] = "tavrin_stream";
    camera["streamId"] = kStream.toStdString();
    camera["requiresPairingCode"] = true;
    camera["payload"] = inner.toStdString();
    const QByteArray cameraAnswer = QByteArray::fromStdString(camera.dump());
    QTest::newRow("camera's answer, typed code filled in") << cameraAnswer << kCode << true << "Local network" << kCode;
    QTest::newRow("camera's answer without a code") << cameraAnswer << "" << false << "" << "";
    QTest::newRow("camera's answer, typed code not a UUID") << cameraAnswer << "1234" << false << "" << "";
    QTest::newRow("pairing object with its code")
        << QString(R"({"type":"tavrin_stream","streamId":"%1","code":"%2","serverHttp":"http://x:1","serverWs":"ws://x:1/ws"})")
               .arg(kStream, kCode)
               .toUtf8()
        << "" << true << "Local network" << kCode;
    // The answer's own code wins over the typed one, which is valid in form but different.
    QTest::newRow("bare stream and code from another server, typed code unused")
        << QString(R"({"streamId":"%1","code":"%2","childId":"c-3"})").arg(kStream, kCode).toUtf8()
        << "ffffffff-ffff-4fff-8fff-ffffffffffff" << true << "Local network" << kCode;
    // Unlike the camera's answer above, a bare stream id is not completed with the typed code.
    QTest::newRow("bare stream without a code") << QString(R"({"streamId":"%1"})").arg(kStream).toUtf8() << kCode
                                                << false << "" << "";
    QTest::newRow("not an object") << QByteArray("[1,2]") << kCode << false << "" << "";
    QTest::newRow("not JSON") << QByteArray("<html>") << kCode << false << "" << "";
}

void TestPairingRecords::localAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, typedCode);
    QFETCH(bool, found);
    const QUrl typed(QStringLiteral("http://192.168.1.50"));
    // found covers both steps: fromAnswer may refuse the body, or return a text that the payload
    // reader then refuses.
    const std::optional<QString> text = LocalPairingPayload::fromAnswer(body, typed, typedCode, "local");
    const std::optional<ParsedPairing> parsed
        = text ? PairingPayloadReader::decodePairingPayload(*text) : std::nullopt;
    QCOMPARE(parsed.has_value(), found);
    if (!parsed)
        return;
    // Whatever address the answer named, the pairing points at the address that answered.
    QCOMPARE(parsed->serverHttp, QStringLiteral("http://192.168.1.50"));
    QCOMPARE(parsed->serverWs, QStringLiteral("ws://192.168.1.50:80/ws"));
    QCOMPARE(parsed->method, QStringLiteral("local"));
    QTEST(parsed->label.value_or(QString()), "label");
    QTEST(parsed->code, "code");
    // One route in all, so this pairing leaves nothing to choose from.
    QCOMPARE(parsed->alternatives.size(), size_t(1));
}

QTEST_GUILESS_MAIN(TestPairingRecords)
#include "tst_pairing_records.moc"
