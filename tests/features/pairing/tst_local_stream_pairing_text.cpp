/*
 * Table-driven checks of how scanned or typed text becomes the pairing text for a camera found on
 * the LAN. The first group reads a stream id and a code from QR JSON or a watch link; the next
 * combines such input, or a bare code, with the chosen camera's beacon payload and passes the
 * result to PairingPayloadReader. The rest cover payloads that can take no code, a payload that
 * has one already, and the code query of a link. Many rows use placeholders that fill() turns into
 * fixed ids, to name this camera, another one or the code.
 */
#include <QtTest>

#include "features/pairing/local_stream_pairing_text.h"
#include "models/json_support.h"
#include "services/streaming/pairing_payload_reader.h"

namespace {

const QString kStream = QStringLiteral("5b0c3c91-1f2a-4c3d-9e8f-0a1b2c3d4e5f");
// Differs from kStream in a single digit, so a loose comparison of ids would show.
const QString kOther = QStringLiteral("5b0c3c92-1f2a-4c3d-9e8f-0a1b2c3d4e5f");
const QString kCode = QStringLiteral("0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f");

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Placeholders in a case's text: S the camera's stream, O another stream, C the code.
QString fill(QString text)
{
    return text.replace(QLatin1String("%S"), kStream).replace(QLatin1String("%O"), kOther).replace(QLatin1String("%C"), kCode);
}

QString beaconPayload(const QString &serverHttp = QStringLiteral("http://10.213.7.1:8787"))
{
    return fill(u8(R"({"type":"tavrin_stream","streamId":"%S","serverHttp":")") + serverHttp
        + u8(R"(","serverWs":"ws://10.213.7.1:8787/ws","childName":"Mia","requiresPairingCode":true})"));
}

// The id, name and server stay the same whatever the payload, so the failing cases vary the
// payload alone.
DiscoveredVelmoraStream camera(const QString &payload = beaconPayload())
{
    return { kStream, QStringLiteral("Mia"), QStringLiteral("http://10.213.7.1:8787"), payload, Timestamp::now() };
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QrPairingData>)

class TestLocalStreamPairingText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesQrPairingData_data();
    void decodesQrPairingData();
    void keepsTheCaseOfWhatWasRead();
    void buildsThePairingTextForTheChosenCamera_data();
    void buildsThePairingTextForTheChosenCamera();
    void aPayloadThatCannotCarryACodeGivesNoText_data();
    void aPayloadThatCannotCarryACodeGivesNoText();
    void aCodeAlreadyInThePayloadIsReplacedInPlace();
    void readsTheCodeOfAWatchLink_data();
    void readsTheCodeOfAWatchLink();
};

void TestLocalStreamPairingText::decodesQrPairingData_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read"); // a pairing of stream %S with code %C
    QTest::newRow("compact") << u8(R"({"t":"tq","v":4,"s":"%S","c":"%C","m":[]})") << true;
    QTest::newRow("compact, blanks around") << u8(" \n{\"t\":\"tq\",\"s\":\"%S\",\"c\":\"%C\"}\t ") << true;
    QTest::newRow("compact, code from web") << u8(R"({"t":"tq","s":"%S","web":"https://v.test/watch/%S?code=%C"})")
                                           << true;
    // A code is present but refused: its form is checked, not just its presence.
    QTest::newRow("compact, bad code") << u8(R"({"t":"tq","s":"%S","c":"1234"})") << false;
    QTest::newRow("full") << u8(R"({"type":"tavrin_stream","streamId":"%S","code":"%C"})") << true;
    QTest::newRow("full, code from web")
        << u8(R"({"type":"tavrin_stream","streamId":"%S","web":"http://10.0.0.2:8787/watch/%S?code=%C"})") << true;
    // A null code counts as missing, so the web link is asked; the empty string of the next row
    // counts as given, so its link is ignored and the reading fails.
    QTest::newRow("full, null code from web")
        << u8(R"({"type":"tavrin_stream","streamId":"%S","code":null,"web":"https://v.test/w?code=%C"})") << true;
    QTest::newRow("full, empty code is not taken from web")
        << u8(R"({"type":"tavrin_stream","streamId":"%S","code":"","web":"https://v.test/w?code=%C"})") << false;
    QTest::newRow("full, web without code") << u8(R"({"type":"tavrin_stream","streamId":"%S","web":"https://v.test/"})")
                                            << false;
    QTest::newRow("full, web not a link") << u8(R"({"type":"tavrin_stream","streamId":"%S","web":"::"})") << false;
    QTest::newRow("full, no stream id") << u8(R"({"type":"tavrin_stream","code":"%C"})") << false;
    QTest::newRow("full, stream id a number") << u8(R"({"type":"tavrin_stream","streamId":5,"code":"%C"})") << false;
    QTest::newRow("other type") << u8(R"({"type":"tavrin_discovery","streamId":"%S","code":"%C"})") << false;
    QTest::newRow("no type") << u8(R"({"streamId":"%S","code":"%C"})") << false;
    // The text holds a complete watch link, but with the brace in front it is neither JSON nor a
    // link, and nothing searches inside it.
    QTest::newRow("brace, not JSON") << u8("{https://v.test/watch/%S?code=%C") << false;
    QTest::newRow("JSON array") << u8(R"([{"t":"tq","s":"%S","c":"%C"}])") << false;
    QTest::newRow("watch link") << u8("https://view.velmora.invalid/watch/%S?code=%C") << true;
    QTest::newRow("watch link, LAN, deeper path") << u8("http://10.0.0.2:8787/app/watch/%S?x=1&code=%C") << true;
    // The id is taken from the path segment after watch. A streamId in the query does not replace
    // it, neither here nor when that segment is empty.
    QTest::newRow("watch link, stream id in the query only") << u8("https://v.test/watch?streamId=%S&code=%C")
                                                            << false;
    QTest::newRow("watch link, empty segment") << u8("https://v.test/watch/?streamId=%S&code=%C") << false;
    QTest::newRow("watch link, no code") << u8("https://v.test/watch/%S") << false;
    QTest::newRow("watch link, no host") << u8("https:///watch/%S?code=%C") << false;
    QTest::newRow("path alone") << u8("/watch/%S?code=%C") << false;
    QTest::newRow("watch not a segment") << u8("https://v.test/watching/%S?code=%C") << false;
    // A bare code names no stream, so it is no pairing here, though _payloadForPairingInput()
    // accepts one because the camera is already chosen.
    QTest::newRow("bare code") << u8("%C") << false;
    QTest::newRow("empty") << QString() << false;
}
void TestLocalStreamPairingText::decodesQrPairingData()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    const std::optional<QrPairingData> data = LocalStreamPairingText::_decodeQrPairingData(fill(text));
    QCOMPARE(data.has_value(), read);
    if (read)
        QCOMPARE(*data, (QrPairingData { kStream, kCode }));
}

void TestLocalStreamPairingText::keepsTheCaseOfWhatWasRead()
{
    const QString upper = kCode.toUpper();
    const auto data = LocalStreamPairingText::_decodeQrPairingData(
        QStringLiteral("https://v.test/watch/%1?code=%2").arg(kStream.toUpper(), upper));
    QVERIFY(data);
    // The id and code come back in the capitals they were read in; a caller comparing ids by exact
    // text will then see a different stream.
    QCOMPARE(data->streamId, kStream.toUpper());
    QCOMPARE(data->code, upper);
}

void TestLocalStreamPairingText::buildsThePairingTextForTheChosenCamera_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("code"); // the code that ends up in the text; empty: no text at all
    QTest::newRow("typed code") << u8("%C") << kCode;
    QTest::newRow("typed code in capitals") << kCode.toUpper() << kCode.toUpper();
    QTest::newRow("typed code with blanks") << u8("  %C \n") << kCode;
    QTest::newRow("this camera's watch link") << u8("https://view.velmora.invalid/watch/%S?code=%C") << kCode;
    QTest::newRow("another camera's watch link") << u8("https://view.velmora.invalid/watch/%O?code=%C") << QString();
    QTest::newRow("this camera's compact QR") << u8(R"({"t":"tq","s":"%S","c":"%C"})") << kCode;
    QTest::newRow("another camera's compact QR") << u8(R"({"t":"tq","s":"%O","c":"%C"})") << QString();
    QTest::newRow("full payload, code from its web link")
        << u8(R"({"type":"tavrin_stream","streamId":"%S","web":"https://v.test/watch/%S?code=%C"})") << kCode;
    // The link itself can be read, but its id in capitals does not equal kStream, so it counts as
    // another camera. prepend() works on the temporary from toUpper(), leaving kStream as it was.
    QTest::newRow("stream id in other case") << kStream.toUpper().prepend(u8("https://v.test/watch/")) + u8("?code=%C")
                                            << QString();
    QTest::newRow("not a code") << u8("1234-5678") << QString();
    // The same digits as kCode except that the third group starts with 6, the version digit of a
    // UUID, and that is enough to refuse it.
    QTest::newRow("code of version 6") << u8("0c1d2e3f-4a5b-6c6d-8e7f-9a0b1c2d3e4f") << QString();
}
void TestLocalStreamPairingText::buildsThePairingTextForTheChosenCamera()
{
    QFETCH(QString, input);
    QFETCH(QString, code);
    const std::optional<QString> text = LocalStreamPairingText::_payloadForPairingInput(camera(), fill(input));
    // An empty code column stands for no text at all, not for a text with an empty code; those
    // rows end at the return below.
    QCOMPARE(text.has_value(), !code.isEmpty());
    if (!text)
        return;
    // The beacon's payload as it came, then the code and the web link of this camera's first route.
    const QString expected = fill(u8(R"({"type":"tavrin_stream","streamId":"%S","serverHttp":"http://10.213.7.1:8787",)"
                                     R"("serverWs":"ws://10.213.7.1:8787/ws","childName":"Mia","requiresPairingCode":true,)"
                                     R"("code":")"))
        + code + u8(R"(","web":"http://10.213.7.1:8787/watch/)") + kStream + u8("?code=") + code + u8(R"("})");
    // Compared as text, so key order counts: the two new keys come after the beacon's own, which
    // keep their order.
    QCOMPARE(*text, expected);
    // What the home connects: a single "cloud" route, looked up at the beacon's server.
    const std::optional<ParsedPairing> pairing = PairingPayloadReader::decodePairingPayload(*text);
    QVERIFY(pairing);
    QCOMPARE(pairing->method, QStringLiteral("cloud"));
    QCOMPARE(pairing->serverHttp, QStringLiteral("http://10.213.7.1:8787"));
    QCOMPARE(pairing->code, code);
    QVERIFY(pairing->alternatives.empty());
}

void TestLocalStreamPairingText::aPayloadThatCannotCarryACodeGivesNoText_data()
{
    QTest::addColumn<QString>("payload");
    QTest::newRow("not JSON") << u8("tavrin_stream");
    QTest::newRow("JSON array") << u8(R"(["tavrin_stream"])");
    QTest::newRow("JSON text") << u8(R"("tavrin_stream")");
    QTest::newRow("no server") << fill(u8(R"({"type":"tavrin_stream","streamId":"%S"})"));
    // This payload and the next are well-formed and name a server, but a file or javascript
    // address yields no text.
    QTest::newRow("file server") << beaconPayload(QStringLiteral("file:///home/user"));
    QTest::newRow("javascript server") << beaconPayload(QStringLiteral("javascript:alert(1)"));
}
void TestLocalStreamPairingText::aPayloadThatCannotCarryACodeGivesNoText()
{
    QFETCH(QString, payload);
    // Both entry points are asked with a good code, so the failure comes from the payload and not
    // from the input.
    QCOMPARE(LocalStreamPairingText::_payloadWithCode(camera(payload), kCode), std::nullopt);
    QCOMPARE(LocalStreamPairingText::_payloadForPairingInput(camera(payload), kCode), std::nullopt);
}

void TestLocalStreamPairingText::aCodeAlreadyInThePayloadIsReplacedInPlace()
{
    // Here code and web are already present with old values and sit among the other keys; the
    // result must keep each in its place, with only those two values changed.
    const QString payload = fill(u8(R"({"type":"tavrin_stream","code":"old","streamId":"%S","web":"x",)"
                                    R"("serverHttp":"https://api.velmora.invalid"})"));
    const QString expected = fill(u8(R"({"type":"tavrin_stream","code":"%C","streamId":"%S",)"
        R"("web":"https://api.velmora.invalid/watch/%S?code=%C","serverHttp":"https://api.velmora.invalid"})"));
    QCOMPARE(LocalStreamPairingText::_payloadWithCode(camera(payload), kCode), std::optional(expected));
}

void TestLocalStreamPairingText::readsTheCodeOfAWatchLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("code");
    QTest::newRow("code") << u8("https://v.test/watch/s?code=abc") << u8("abc");
    // %2D becomes a hyphen and the plus a space, so a%2Db+c reads as a-b c.
    QTest::newRow("encoded") << u8("https://v.test/watch/s?code=a%2Db+c") << u8("a-b c");
    QTest::newRow("first of two") << u8("https://v.test/?code=1&code=2") << u8("1");
    // A link without a code, an unreadable link and empty text all give empty text; QCOMPARE does
    // not tell a null string from an empty one.
    QTest::newRow("none") << u8("https://v.test/watch/s?streamId=s") << QString();
    QTest::newRow("not a link") << u8("http://[::1") << QString();
    QTest::newRow("empty") << QString() << QString();
}
void TestLocalStreamPairingText::readsTheCodeOfAWatchLink()
{
    QFETCH(QString, link);
    QFETCH(QString, code);
    QCOMPARE(LocalStreamPairingText::_codeFromWatchUrl(link), code);
}

QTEST_GUILESS_MAIN(TestLocalStreamPairingText)
#include "tst_local_stream_pairing_text.moc"
