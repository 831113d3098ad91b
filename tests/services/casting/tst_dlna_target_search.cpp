/*
 * Drives DlnaTargetSearch over loopback sockets and checks the request it sends, the targets it
 * reports and how long it takes. Each test loads a FakeRenderer with prepared datagrams, aims the
 * settings at its port and calls runSearch, which spins the event loop until the search hands over
 * its list. The renderer answers from that same loop, so nothing is sent or received unless it
 * runs. The timing checks rest on how the limits of a test relate to each other, so changing one
 * limit alone can make a test prove nothing.
 */
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include "services/casting/dlna_target_search.h"
#include "support/loopback_http_server.h"

// The SSDP search against a unicast renderer stand-in on loopback, with device descriptions from a loopback HTTP
// server: what is sent, which answers become which targets, and when the search ends.
class TestDlnaTargetSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersBecomeTargetsInFirstSeenOrder();
    void answersAfterTheWindowAreNotTaken();
    void silenceEndsTheSearch();
};

namespace {

// Answers an M-SEARCH with the datagrams it is given, each after its delay.
class FakeRenderer : public QObject
{
public:
    FakeRenderer()
    {
        // Port 0 lets the system pick a free port, so test runs side by side do not collide;
        // port() is useful only after this bind.
        _socket.bind(QHostAddress::LocalHost, 0);
        connect(&_socket, &QUdpSocket::readyRead, this, [this] { answer(); });
    }
    quint16 port() const { return _socket.localPort(); }
    void addAnswer(const QByteArray &datagram, int delayMs = 0) { _answers.append({ datagram, delayMs }); }
    QList<QByteArray> requests;

private:
    // Drains the socket, since one readyRead may stand for several datagrams, and schedules the
    // whole answer list again for each request. A search that sent twice would show up as two
    // entries in requests.
    void answer()
    {
        while (_socket.hasPendingDatagrams()) {
            const QNetworkDatagram request = _socket.receiveDatagram();
            requests.append(request.data());
            for (const auto &[datagram, delayMs] : _answers) {
                // The datagram and the sender are captured by value because the loop variables and
                // request are gone when the timer fires. Even a delay of 0 goes through the event
                // loop, and the context object drops the timer if the renderer is destroyed first.
                QTimer::singleShot(
                    delayMs, this, [this, datagram = datagram, to = request.senderAddress(), port = request.senderPort()] {
                        _socket.writeDatagram(datagram, to, port);
                    });
            }
        }
    }

    QUdpSocket _socket;
    QList<std::pair<QByteArray, int>> _answers;
};

// An empty argument leaves its header line out altogether, which is how the tests reach the
// fallbacks for a missing header.
QByteArray ssdpAnswer(const QString &location, const QString &server, const QString &usn = QString())
{
    QByteArray text = "HTTP/1.1 200 OK\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n";
    if (!location.isEmpty())
        text += "LOCATION: " + location.toUtf8() + "\r\n";
    if (!server.isEmpty())
        text += "SERVER: " + server.toUtf8() + "\r\n";
    if (!usn.isEmpty())
        text += "USN: " + usn.toUtf8() + "\r\n";
    return text + "\r\n";
}

CastDiscoverySettings loopbackSettings(quint16 port)
{
    CastDiscoverySettings settings;
    settings.ssdpAddress = QHostAddress::LocalHost;
    settings.ssdpPort = port;
    // The quiet time is far below the window, so with these values silence ends a search first; a
    // test that wants the window to matter has to turn that relation round.
    settings.ssdpWindowMs = 4000;
    settings.ssdpQuietMs = 1500;
    settings.friendlyNameTimeoutMs = 400;
    return settings;
}

BabyCastTargetList runSearch(const CastDiscoverySettings &settings, qint64 *elapsedMs = nullptr)
{
    DlnaTargetSearch search(settings);
    // The optional tells a search that has not reported yet from one that reported an empty list;
    // after the backstop both come back to the caller as an empty list, the first with a warning.
    std::optional<BabyCastTargetList> found;
    QElapsedTimer clock;
    clock.start();
    search.run([&](const BabyCastTargetList &targets) { found = targets; });
    if (!QTest::qWaitFor([&] { return found.has_value(); }, kTestWaitBackstopMs))
        qWarning() << "the search did not end";
    if (elapsedMs)
        *elapsedMs = clock.elapsed();
    return found.value_or(BabyCastTargetList {});
}

} // namespace

void TestDlnaTargetSearch::answersBecomeTargetsInFirstSeenOrder()
{
    LoopbackHttpServer descriptions;
    QVERIFY(descriptions.start());
    descriptions.setHandler([](const QHttpServerRequest &request) {
        const QString path = request.url().path();
        if (path == QLatin1String("/tv.xml"))
            return QHttpServerResponse("text/xml", "<root><friendlyName> Living Room </friendlyName></root>");
        if (path == QLatin1String("/huge.xml")) {
            // The element takes 33 bytes and the padding is the limit plus 1, so the body is 34
            // bytes too long although the name stands at its very start. The expected name is
            // therefore the SERVER value, Huge/1.0.
            const QByteArray body
                = "<friendlyName>Huge</friendlyName>" + QByteArray(DlnaTargetSearch::kMaxDescriptionBytes + 1, ' ');
            return QHttpServerResponse("text/xml", body);
        }
        // The body carries a usable name, so the expected Gone/1.0 shows that the body of a 404 is
        // not taken as a description.
        if (path == QLatin1String("/gone.xml"))
            return QHttpServerResponse(
                "text/xml", "<friendlyName>Gone</friendlyName>", QHttpServerResponder::StatusCode::NotFound);
        return QHttpServerResponse("text/xml", "<root><modelName>x</modelName></root>");
    });
    // Accepts connections and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString silentUrl = QStringLiteral("http://127.0.0.1:%1/desc.xml").arg(silent.serverPort());

    FakeRenderer renderer;
    const QString tv = descriptions.httpUrl(QStringLiteral("/tv.xml")).toString();
    renderer.addAnswer(ssdpAnswer(tv, QStringLiteral("Linux UPnP/1.0 TV/1"), QStringLiteral("uuid:tv")));
    renderer.addAnswer(ssdpAnswer(silentUrl, QStringLiteral("Slow/1.0")));
    // Same LOCATION as the first answer but another USN: the two still make one target, so the
    // location decides identity when both are present.
    renderer.addAnswer(ssdpAnswer(tv, QStringLiteral("Linux UPnP/1.0 TV/2"), QStringLiteral("uuid:tv::renderer")));
    renderer.addAnswer(
        ssdpAnswer(descriptions.httpUrl(QStringLiteral("/huge.xml")).toString(), QStringLiteral("Huge/1.0")));
    renderer.addAnswer(
        ssdpAnswer(descriptions.httpUrl(QStringLiteral("/gone.xml")).toString(), QStringLiteral("Gone/1.0")));
    renderer.addAnswer(ssdpAnswer(descriptions.httpUrl(QStringLiteral("/plain.xml")).toString(), QString()));
    // An announcement, not a reply to the search: its start line is a NOTIFY request, and its
    // location appears nowhere in the expected list.
    renderer.addAnswer("NOTIFY * HTTP/1.1\r\nLOCATION: http://127.0.0.1:1/x.xml\r\n\r\n");
    // With neither LOCATION nor USN, the id falls back to the sender's address and port, the
    // rendererKey below. With no SERVER either, the name falls back to the ST value.
    renderer.addAnswer(ssdpAnswer(QString(), QString(), QString()));

    // Silence falls while the slow description is still awaited: the answers already received are still handled.
    CastDiscoverySettings settings = loopbackSettings(renderer.port());
    // 300 ms is less than the 400 ms allowed for a description, so the quiet time runs out first.
    // With the usual 1500 ms the slow description would be given up before silence falls, and the
    // case would go untested.
    settings.ssdpQuietMs = 300;
    // Compared at the end with 380 ms, which is the 400 ms description time-out less 5 percent,
    // leaving room for a timer that fires slightly early.
    qint64 elapsed = 0;
    const BabyCastTargetList found = runSearch(settings, &elapsed);

    // HOST names the multicast group although the datagram went to loopback, so the header does
    // not follow ssdpAddress.
    QCOMPARE(renderer.requests,
        QList<QByteArray> { "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\n"
                            "MX: 2\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n" });
    QStringList names;
    for (const BabyCastTarget &target : found)
        names.append(target.id + QLatin1Char('=') + target.name);
    const QString rendererKey = QStringLiteral("dlna:127.0.0.1:%1").arg(renderer.port());
    QCOMPARE(names,
        (QStringList { "dlna:" + tv + "=Living Room", "dlna:" + silentUrl + "=Slow/1.0",
            "dlna:" + descriptions.httpUrl("/huge.xml").toString() + "=Huge/1.0",
            "dlna:" + descriptions.httpUrl("/gone.xml").toString() + "=Gone/1.0",
            "dlna:" + descriptions.httpUrl("/plain.xml").toString() + "=urn:schemas-upnp-org:device:MediaRenderer:1",
            rendererKey + "=urn:schemas-upnp-org:device:MediaRenderer:1" }));
    // The repeated answer replaced the first in its place; host and port are the answer's sender.
    const BabyCastTarget &first = found.at(0);
    QCOMPARE(first.model, std::optional<QString>(QStringLiteral("Linux UPnP/1.0 TV/2")));
    QCOMPARE(first.location, std::optional<QString>(tv));
    QCOMPARE(first.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(first.port, int(renderer.port()));
    QVERIFY(first.audio && !first.video && !first.directCastReady);
    QCOMPARE(found.last().location, std::nullopt);
    // The silent description was given up after its time-out, not waited for until the window's end (a loaded
    // machine stretches the time between the two, never past the window).
    QVERIFY2(elapsed >= 380 && elapsed < settings.ssdpWindowMs, qPrintable(QString::number(elapsed)));
}

void TestDlnaTargetSearch::answersAfterTheWindowAreNotTaken()
{
    FakeRenderer renderer;
    renderer.addAnswer(ssdpAnswer(QString(), QStringLiteral("Early/1.0"), QStringLiteral("uuid:early")), 0);
    // 700 ms lies after the 500 ms window but well before the 3000 ms of quiet. An end between 700
    // and 2500 ms thus shows that the arrival of the late answer closes the search, and that this
    // answer is dropped.
    renderer.addAnswer(ssdpAnswer(QString(), QStringLiteral("Late/1.0"), QStringLiteral("uuid:late")), 700);
    CastDiscoverySettings settings = loopbackSettings(renderer.port());
    settings.ssdpWindowMs = 500;
    settings.ssdpQuietMs = 3000;
    qint64 elapsed = 0;
    const BabyCastTargetList found = runSearch(settings, &elapsed);
    QCOMPARE(found.size(), 1);
    // There is no LOCATION here, so the USN becomes the id.
    QCOMPARE(found.at(0).id, QStringLiteral("dlna:uuid:early"));
    QVERIFY2(elapsed >= 700 && elapsed < 2500, qPrintable(QString::number(elapsed))); // ended by the late answer
}

void TestDlnaTargetSearch::silenceEndsTheSearch()
{
    FakeRenderer renderer;
    CastDiscoverySettings settings = loopbackSettings(renderer.port());
    // Only silence can explain an end below 2000 ms, as the window from loopbackSettings is 4000
    // ms.
    settings.ssdpQuietMs = 300;
    qint64 elapsed = 0;
    QVERIFY(runSearch(settings, &elapsed).isEmpty());
    QVERIFY2(elapsed >= 250 && elapsed < 2000, qPrintable(QString::number(elapsed)));
}

// Needs only a QCoreApplication, as no GUI is involved. The .moc include that follows is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDlnaTargetSearch)
#include "tst_dlna_target_search.moc"
