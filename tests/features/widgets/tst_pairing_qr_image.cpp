/*
 * Turns made-up camera sessions into QR content, renders that to a PNG and reads the picture back
 * with the external zbarimg program, so the result is compared with what a scanner gets. The same
 * inputs feed the payload builder and the view handed to PairingShare, which lets the share tests
 * predict the exact clipboard text. Those tests follow the share's own order: share() asks for a
 * folder through a signal, then saveTo() or cancel() answers it. The clipboard is shared by the
 * whole application, so text copied by one step stays there until the next one replaces it.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "features/streaming/sheets/pairing_share.h"
#include "services/streaming/pairing_payload_builder.h"
#include "widgets/pairing_qr_image.h"

// The shared pairing image and the share itself: the image decodes to exactly the QR content the payload builder
// chose, carries the brand mark in its centre, and a share that cannot carry the image still carries the content.
class TestPairingQrImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sharedImageDecodesToTheQrContent_data();
    void sharedImageDecodesToTheQrContent();
    void contentTooLongForTheSymbolFails();
    void markSitsOnItsBadgeInTheCentre();
    void shareSavesTheImageAndCopiesTheText();
    void shareWithoutAnImageCarriesTheQrContent();
};

namespace {

// The session, the LAN server info and the view all take these two values, so links built from
// different sources still name one stream.
const QString kStream = QStringLiteral("3f2a9c1e-7b4d-4e21-9a55-0c6d8e1f2a3b");
const QString kCode = QStringLiteral("a1b2c3d4-e5f6-4789-8abc-def012345678");

// One bit per route, so a test row can combine them: Cloud | Local is 3, and 0 means no route at
// all.
enum RouteSwitch { Cloud = 1, Local = 2, Direct = 4, Custom = 8 };

// Every route is configured in full whatever `routes` says, apart from `in.direct`; the mask
// mainly sets the streaming switches. `childName` and `lanHosts` let a test lengthen the payload.
PairingPayloadBuilder::Inputs camera(int routes, const QString &childName = QStringLiteral("Mia"), int lanHosts = 2)
{
    StreamSession::Fields session;
    session.streamId = kStream;
    session.code = kCode;
    session.serverHttp = QStringLiteral("https://eu1.velmora.example");
    session.serverWs = QStringLiteral("wss://eu1.velmora.example/ws");
    session.routerHttp = QStringLiteral("https://api.velmora.invalid");
    session.childId = QStringLiteral("5d0c6b7e-1111-4222-8333-944455556666");
    session.childName = childName;
    BabyMonitorSettings::Fields s;
    s.cloudStreaming = routes & Cloud;
    s.localNetworkStreaming = routes & Local;
    s.directConnectionStreaming = routes & Direct;
    // On in every case, so only the streaming switch on the next line follows the mask.
    s.customStreamingServerEnabled = true;
    s.customStreamingServerStreaming = routes & Custom;
    s.directConnectionSsid = QStringLiteral("NurseryNet");
    s.directConnectionPassword = QStringLiteral("sleep well 42");
    s.customStreamingPlaybackUrl = QStringLiteral("https://media.home.example:8889/{streamId}/?k={code}");
    PairingPayloadBuilder::Inputs in { StreamSession(session), BabyMonitorSettings(s) };
    in.deviceName = QStringLiteral("Nursery PC");
    QStringList hosts;
    // The third number is i + 1, so no two hosts are equal and 40 of them are still valid
    // addresses.
    for (int i = 0; i < lanHosts; ++i)
        hosts.append(QStringLiteral("192.168.%1.20").arg(i + 1));
    in.lan = LocalLanServerInfo(hosts, 8787, kStream, kCode);
    // The LAN info above is given even when Local is off, while this one comes only with its
    // switch.
    if (routes & Direct)
        in.direct = DirectConnectionInfo {};
    return in;
}

// What a scanner reads from the picture, as raw bytes. The image has no quiet zone of its own, so it is shown on
// a white page first, as it would be printed or opened on a light screen.
QString decode(const QImage &image, QString *problem)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        *problem = QStringLiteral("zbarimg (zbar-tools, scripts/install-deps.sh) is missing");
        return {};
    }
    // 128 extra pixels with the image drawn at 64 leave a white margin of 64 on each side: 1024
    // becomes 1152.
    QImage page(image.width() + 128, image.height() + 128, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The painter is a temporary that ends with this statement; the page must not have an active
    // painter when it is saved below.
    QPainter(&page).drawImage(64, 64, image);
    // The folder is deleted when `dir` goes out of scope, so it has to live until zbarimg has
    // finished reading.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    page.save(png);
    QProcess decoder;
    // "--raw" leaves out the symbol type before the data, and "-Sbinary" stops zbar from guessing
    // a character set, so UTF-8 bytes arrive unchanged.
    decoder.start(zbarimg, { QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png });
    // The wait also returns false when the program fails to start or runs past 20 seconds; the
    // exit code means something only after it has finished.
    if (!decoder.waitForFinished(20000) || decoder.exitCode() != 0) {
        *problem = QStringLiteral("zbarimg found no symbol: ") + QString::fromUtf8(decoder.readAllStandardError());
        return {};
    }
    // At most one line end is removed, since the output may carry one after the data; trimming
    // more could hide a difference in the content itself.
    QByteArray bytes = decoder.readAllStandardOutput();
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

// Compares channel by channel with the limit included: a wanted red of 16 accepts 8 to 24. Alpha
// plays no part, so colours can be written as plain 0xRRGGBB.
bool near(QColor got, QRgb want, int tolerance = 8)
{
    const QColor w = QColor::fromRgb(want);
    return std::abs(got.red() - w.red()) <= tolerance && std::abs(got.green() - w.green()) <= tolerance
        && std::abs(got.blue() - w.blue()) <= tolerance;
}

// rgb() carries an alpha of 0xFF on top; without the mask 0x10231F would print as eight digits
// instead of "#10231f".
QString rgbText(QColor c)
{
    return QStringLiteral("#%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// `preferred` is kept apart from the session's own web link, so a test can see which of the two
// the share copies.
PairingView viewOf(const PairingPayloadBuilder::Inputs &in, const QString &preferred)
{
    const PairingPayloadBuilder builder(in);
    PairingView view;
    view.streamId = kStream;
    view.code = kCode;
    view.webUrl = in.session.webUrl();
    view.qrContent = builder.qrPairingPayload();
    view.preferredWebUrl = preferred;
    return view;
}

// Any key but the two known ones gives "Copied", so a wrong key in the share shows up as a wrong
// text in the comparison.
QString englishText(const QString &key)
{
    return key == QStringLiteral("webLink") ? QStringLiteral("Web link")
        : key == QStringLiteral("pairingCode")      ? QStringLiteral("Pairing code")
                                                     : QStringLiteral("Copied");
}

} // namespace

// A single route gives a bare link; several routes, or none, give JSON. The prefix tells only
// these two forms apart, and the round trip checks the rest.
void TestPairingQrImage::sharedImageDecodesToTheQrContent_data()
{
    QTest::addColumn<int>("routes");
    QTest::addColumn<QString>("childName");
    QTest::addColumn<QString>("startsWith");

    const QString link = QStringLiteral("https://");
    // The column is declared as int and the streamed type must match it, hence the cast; Cloud |
    // Local below is already an int.
    QTest::newRow("cloud only: the web link") << int(Cloud) << QStringLiteral("Mia") << link;
    QTest::newRow("local only: the local link") << int(Local) << QStringLiteral("Mia") << link;
    QTest::newRow("direct only: the direct link") << int(Direct) << QStringLiteral("Mia") << link;
    QTest::newRow("custom only: the custom link") << int(Custom) << QStringLiteral("Mia") << link;
    QTest::newRow("cloud and local: compact JSON") << (Cloud | Local) << QStringLiteral("Mia") << "{";
    QTest::newRow("all four, non-ASCII name")
        << (Cloud | Local | Direct | Custom) << QStringLiteral("Zo\u00eb \u5b9d\u5b9d") << "{";
    QTest::newRow("no route: compact JSON") << 0 << QStringLiteral("Mia") << "{";
}

void TestPairingQrImage::sharedImageDecodesToTheQrContent()
{
    QFETCH(int, routes);
    QFETCH(QString, childName);
    QFETCH(QString, startsWith);

    const QString content = PairingPayloadBuilder(camera(routes, childName)).qrPairingPayload();
    // Checked before rendering, so a payload of the wrong form is reported with its text and not
    // as a picture problem.
    QVERIFY2(content.startsWith(startsWith), qPrintable(content));
    QString error;
    const std::optional<QByteArray> png = PairingQrImage::buildQrPng(content, &error);
    QVERIFY2(png, qPrintable(error));
    QImage image;
    QVERIFY(image.loadFromData(*png, "PNG"));
    QCOMPARE(image.size(), QSize(1024, 1024));
    QString problem;
    QCOMPARE(decode(image, &problem), content);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestPairingQrImage::contentTooLongForTheSymbolFails()
{
    // Many LAN hosts and long names: more than a level-H symbol holds.
    PairingPayloadBuilder::Inputs in = camera(Cloud | Local | Direct | Custom, QString(200, QLatin1Char('x')), 40);
    const QString content = PairingPayloadBuilder(in).qrPairingPayload();
    // Checks the test's own premise in UTF-8 bytes: 1273 is the most that the largest symbol holds
    // at level H in byte mode.
    QVERIFY(content.toUtf8().size() > 1273);
    QString error;
    QVERIFY(!PairingQrImage::buildQrPng(content, &error));
    QCOMPARE(error, QStringLiteral("Could not render QR code"));
    // The small tile's low level still holds up to 2953 bytes, so the same content may show there.
    QVERIFY(!QrMatrix::encode(content, QrMatrix::Level::H));
}

void TestPairingQrImage::markSitsOnItsBadgeInTheCentre()
{
    const QString content = PairingPayloadBuilder(camera(Cloud | Local)).qrPairingPayload();
    const std::optional<QByteArray> png = PairingQrImage::buildQrPng(content);
    QVERIFY(png);
    QImage image;
    QVERIFY(image.loadFromData(*png, "PNG"));

    struct Probe
    {
        QPoint at;
        QRgb colour;
        const char *what;
    };
    // Fixed pixels of the 1024 by 1024 picture, so a change to the size, badge or mark moves them.
    // The second is the mirror of the first, 1023 - 2 = 1021. The rim and badge points lie 117 and
    // 102 pixels above the centre, one on each side of the badge's edge.
    const Probe probes[] = {
        { { 2, 2 }, 0x10231F, "finder pattern at the very corner: no quiet zone" },
        { { 1021, 2 }, 0x10231F, "top right finder pattern" },
        { { 512, 395 }, 0xFFFFFF, "white rim around the badge" },
        { { 512, 410 }, 0xFFFBF5, "badge and the mark's own ground" },
        { { 512, 512 }, 0x15201D, "the eye's dark ring" },
        { { 501, 504 }, 0x6AD8C8, "the eye's centre" },
        { { 509, 504 }, 0xFFFFFF, "the eye's white" },
        { { 463, 513 }, 0x6AD8C8, "the head's teal body" },
        { { 449, 564 }, 0x6AD8C8, "the small circle at the bottom left" },
        { { 488, 480 }, 0xFFF8EA, "the cream face" },
        { { 495, 451 }, 0xECA8A8, "the pink ear" },
    };
    for (const Probe &probe : probes) {
        const QColor got = image.pixelColor(probe.at);
        QVERIFY2(near(got, probe.colour),
            qPrintable(QStringLiteral("%1 at (%2,%3): %4").arg(QLatin1String(probe.what)).arg(probe.at.x())
                           .arg(probe.at.y()).arg(rgbText(got))));
    }
}

void TestPairingQrImage::shareSavesTheImageAndCopiesTheText()
{
    const PairingPayloadBuilder::Inputs in = camera(Local);
    const QString lanLink = in.lan->webUrl();
    const PairingView view = viewOf(in, lanLink);
    // The lambda holds `view` by reference; `view` is declared first and so outlives the share.
    PairingShare share([&] { return std::optional(view); }, englishText);
    // A spy records only what is emitted after it is made, so both come before share().
    QSignalSpy wanted(&share, &PairingShare::folderWanted);
    QSignalSpy shared(&share, &PairingShare::shared);
    share.share();
    QCOMPARE(wanted.size(), 1);
    QCOMPARE(wanted.first().first().toString(), QStringLiteral("tavrin_pairing_qr.png"));

    QTemporaryDir folder;
    share.saveTo(QUrl::fromLocalFile(folder.path()));
    // The count is read without running the event loop, so saveTo() must finish before it returns.
    // The signal's second argument is the saved path, empty when no image went along.
    QCOMPARE(shared.size(), 1);
    const QString path = folder.filePath(QStringLiteral("tavrin_pairing_qr.png"));
    QCOMPARE(shared.first().at(1).toString(), path);
    QVERIFY(shared.first().first().toString().contains(path));
    QImage image(path);
    QCOMPARE(image.size(), QSize(1024, 1024));
    QString problem;
    QCOMPARE(decode(image, &problem), view.qrContent);
    QVERIFY(view.qrContent.contains(QStringLiteral("method=local")));

    // The link expected here is the preferred one from the view, not its webUrl.
    const QString text = QStringLiteral("Velmora\n\nWeb link: ") + lanLink + QStringLiteral("\nPairing code: ") + kCode;
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(share.subject(), QStringLiteral("Pairing code"));

    // A folder that cannot be written: the text goes alone, with the QR content.
    share.share();
    // Neither folder level exists, and the share is expected not to create them.
    share.saveTo(QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing/deeper"))));
    QCOMPARE(shared.size(), 2);
    QCOMPARE(shared.last().at(1).toString(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), text + QStringLiteral("\n\nQR payload:\n") + view.qrContent);

    // A dropped folder question shares nothing.
    share.share();
    share.cancel();
    // This folder is writable, so only the cancelled question can keep the count at 2.
    share.saveTo(QUrl::fromLocalFile(folder.path()));
    QCOMPARE(shared.size(), 2);
}

// The content is too long for the symbol, so share() has no image to save: it skips the folder
// question and ends at once with the text.
void TestPairingQrImage::shareWithoutAnImageCarriesTheQrContent()
{
    const PairingPayloadBuilder::Inputs in = camera(Cloud | Local | Direct | Custom, QString(200, QLatin1Char('x')), 40);
    const PairingView view = viewOf(in, in.lan->webUrl());
    PairingShare share([&] { return std::optional(view); }, englishText);
    QSignalSpy wanted(&share, &PairingShare::folderWanted);
    QSignalSpy shared(&share, &PairingShare::shared);
    share.share();
    QCOMPARE(wanted.size(), 0);
    QCOMPARE(shared.size(), 1);
    const QString clip = QGuiApplication::clipboard()->text();
    QVERIFY(clip.startsWith(QStringLiteral("Velmora\n\nWeb link: ") + in.lan->webUrl()));
    QVERIFY(clip.endsWith(QStringLiteral("\n\nQR payload:\n") + view.qrContent));

    // Before the camera has a session there is nothing to share.
    PairingShare none([] { return std::optional<PairingView>(); }, englishText);
    QSignalSpy noneShared(&none, &PairingShare::shared);
    none.share();
    QCOMPARE(noneShared.size(), 0);
}

// The clipboard needs a GUI application object, which a guiless main would not create.
QTEST_MAIN(TestPairingQrImage)
#include "tst_pairing_qr_image.moc"
