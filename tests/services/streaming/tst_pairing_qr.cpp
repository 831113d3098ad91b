/*
 * Checks that the builder's QR text survives a trip through a real symbol. The test sets up the
 * builder with camera(), draws the resulting text with libqrencode in render(), saves it as a PNG
 * and has the zbarimg program read it. What comes back must equal the text and parse into the same
 * child name and stream id. Which routes are switched on decides whether that text is compact JSON
 * or a link.
 */
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <qrencode.h>

#include "tst_pairing_qr.h"

#include "services/streaming/pairing_payload_builder.h"
#include "services/streaming/pairing_payload_reader.h"

namespace {

const QString kQrStream = QStringLiteral("3f2a9c1e-7b4d-4e21-9a55-0c6d8e1f2a3b");
const QString kQrCode = QStringLiteral("a1b2c3d4-e5f6-4789-8abc-def012345678");

// The text as a QR symbol of 8-bit bytes, 6 pixels a module, with the standard 4-module quiet zone.
QImage render(const QByteArray &utf8)
{
    constexpr int kScale = 6;
    constexpr int kQuiet = 4;
    // Version 0 lets the library pick the smallest symbol that fits. The length is passed along,
    // so the bytes need no terminating zero.
    QRcode *code = QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0,
        QR_ECLEVEL_L);
    // An encoding failure, such as too much data for a symbol, becomes a null image, which the
    // test checks before saving.
    if (!code)
        return {};
    // The smallest symbol, 21 modules wide, gives (21 + 8) * 6 = 174 pixels a side.
    const int side = (code->width + 2 * kQuiet) * kScale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of a module's byte holds its colour; the other bits describe its
            // role in the symbol.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < kScale; ++dy) {
                // Each pixel row is fetched anew because QImage pads rows to four bytes, so they
                // do not follow one another at a distance of `side`.
                uchar *line = image.scanLine((y + kQuiet) * kScale + dy);
                std::fill_n(line + (x + kQuiet) * kScale, kScale, uchar(0));
            }
        }
    }
    QRcode_free(code);
    return image;
}

PairingPayloadBuilder::Inputs camera(const QString &childName, bool cloud, bool local)
{
    StreamSession::Fields session;
    session.streamId = kQrStream;
    session.code = kQrCode;
    session.serverHttp = QStringLiteral("https://eu1.velmora.example");
    session.serverWs = QStringLiteral("wss://eu1.velmora.example/ws");
    session.routerHttp = QStringLiteral("https://api.velmora.invalid");
    session.childId = QStringLiteral("5d0c6b7e-1111-4222-8333-944455556666");
    session.childName = childName;
    BabyMonitorSettings::Fields settings;
    settings.cloudStreaming = cloud;
    settings.localNetworkStreaming = local;
    PairingPayloadBuilder::Inputs in {StreamSession(session), BabyMonitorSettings(settings)};
    in.deviceName = QStringLiteral("Nursery PC");
    // The LAN data is filled in whatever `local` says; the setting above is what differs between
    // the rows.
    in.lan = LocalLanServerInfo({QStringLiteral("192.168.1.20")}, 8787, kQrStream, kQrCode);
    return in;
}

} // namespace

void TestPairingQr::qrContentDecodesBackToTheSameText_data()
{
    QTest::addColumn<QString>("childName");
    QTest::addColumn<bool>("cloud");
    QTest::addColumn<bool>("local");

    QTest::newRow("compact form, ASCII name") << QStringLiteral("Mia") << true << true;
    QTest::newRow("compact form, non-ASCII name") << QStringLiteral("Zo\u00eb \u5b9d\u5b9d \u00c5sa") << true << true;
    QTest::newRow("local link, non-ASCII name") << QStringLiteral("Zo\u00eb \u5b9d\u5b9d") << false << true;
}

void TestPairingQr::qrContentDecodesBackToTheSameText()
{
    QFETCH(QString, childName);
    QFETCH(bool, cloud);
    QFETCH(bool, local);

    const PairingPayloadBuilder builder(camera(childName, cloud, local));
    const QString content = builder.qrPairingPayload();
    QCOMPARE(content.startsWith(QLatin1Char('{')), cloud && local); // two routes: the compact JSON
    if (cloud && local)
        QVERIFY(content.contains(childName)); // written as itself, not \u-escaped

    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // A missing decoder fails the test and does not skip it, so the round trip cannot go unchecked
    // unnoticed.
    QVERIFY2(!zbarimg.isEmpty(), "zbarimg (zbar-tools, scripts/install-deps.sh) is missing");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("pairing.png"));
    const QImage image = render(content.toUtf8());
    QVERIFY(!image.isNull());
    QVERIFY(image.save(png));

    QProcess decoder;
    // Binary output: the decoded bytes exactly as the symbol holds them, with no guess at their character set.
    decoder.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png});
    // Also false when the program could not be started, so the exit code below belongs to a
    // finished run.
    QVERIFY(decoder.waitForFinished(20000));
    QCOMPARE(decoder.exitCode(), 0);
    QByteArray decoded = decoder.readAllStandardOutput();
    // At most one trailing line break is cut, so any further difference still fails the
    // comparison.
    if (decoded.endsWith('\n'))
        decoded.chop(1);
    QCOMPARE(QString::fromUtf8(decoded), content);

    const std::optional<ParsedPairing> parsed = PairingPayloadReader::decodePairingPayload(QString::fromUtf8(decoded));
    QVERIFY(parsed);
    QCOMPARE(parsed->childName, childName);
    QCOMPARE(parsed->streamId, kQrStream);
}

// QImage works without a QGuiApplication, so this test needs no display either.
QTEST_GUILESS_MAIN(TestPairingQr)
