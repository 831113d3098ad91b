/*
 * Checks how a typed address becomes the list of URLs to try for a camera on the local network,
 * and how a candidate becomes its HTTP and WebSocket base addresses. Each test reads its rows from
 * the matching _data function. The expected lists are compared in order, so they fix which address
 * comes first as well as which ones appear. Input that names no usable host or port yields an
 * empty list.
 */
#include <QtTest>

#include "features/home/local_network_address.h"

class TestLocalNetworkAddress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void candidates_data();
    void candidates();
    void baseAddresses_data();
    void baseAddresses();
};

void TestLocalNetworkAddress::candidates_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("configuredPort");
    QTest::addColumn<QStringList>("expected");
    // The guesses for an address without a port, in the order they are expected; the last one
    // leaves the port to the scheme.
    const QStringList defaults { "http://192.168.1.50:8787", "http://192.168.1.50:8080", "http://192.168.1.50:8090",
        "http://192.168.1.50" };
    QTest::newRow("bare address: configured port first, 8787 once") << "192.168.1.50" << 8787 << defaults;
    // The spaces are trimmed, and 9100 goes before the four usual guesses, making five.
    QTest::newRow("another configured port")
        << " 192.168.1.50 " << 9100
        << (QStringList { "http://192.168.1.50:9100" } + defaults);
    // A typed port is taken at its word: one candidate, and the configured port is ignored.
    QTest::newRow("typed port") << "192.168.1.50:9000" << 8787 << QStringList { "http://192.168.1.50:9000" };
    QTest::newRow("typed port and slash") << "192.168.1.50:9000/" << 8787 << QStringList { "http://192.168.1.50:9000" };
    QTest::newRow("digits followed by a query name no port") << "192.168.1.50:9000?x" << 8787 << defaults;
    QTest::newRow("path, query and user dropped")
        << "http://me@192.168.1.50:9000/api/x?y=1" << 8787 << QStringList { "http://192.168.1.50:9000" };
    // Without a port, https reaches 443, so no entry has to name it.
    QTest::newRow("https tries the same ports, the last one reaching 443")
        << "https://cam.local" << 8787
        << QStringList { "https://cam.local:8787", "https://cam.local:8080", "https://cam.local:8090",
               "https://cam.local" };
    // 80 is the default for http, so the URL drops it, yet it still counts as typed and no other
    // port is tried.
    QTest::newRow("typed port 80 is written as none") << "192.168.1.50:80" << 8787 << QStringList { "http://192.168.1.50" };
    QTest::newRow("no host, port 0") << "http://:0" << 8787 << QStringList {};
    QTest::newRow("port 0 only") << "192.168.1.50:0" << 8787 << QStringList {};
    QTest::newRow("blank") << "   " << 8787 << QStringList {};
    // The text ends in ":81", but that belongs to the path and the URL itself has no port, so
    // nothing is offered.
    QTest::newRow("digits that are not the URL's port") << "192.168.1.50/path:81" << 8787 << QStringList {};
}

void TestLocalNetworkAddress::candidates()
{
    QFETCH(QString, address);
    QFETCH(int, configuredPort);
    QFETCH(QStringList, expected);
    QStringList texts;
    // Compared as text, so a written default port would show up as a difference.
    for (const QUrl &url : LocalNetworkAddress::candidates(address, configuredPort))
        texts.append(url.toString());
    QCOMPARE(texts, expected);
}

void TestLocalNetworkAddress::baseAddresses_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("http");
    QTest::addColumn<QString>("ws");
    // The HTTP base leaves out a default port, while the WebSocket base always writes it.
    QTest::newRow("no port") << "http://192.168.1.50" << "http://192.168.1.50" << "ws://192.168.1.50:80/ws";
    QTest::newRow("port 80 written") << "http://192.168.1.50:80" << "http://192.168.1.50" << "ws://192.168.1.50:80/ws";
    QTest::newRow("own port") << "http://192.168.1.50:8787" << "http://192.168.1.50:8787"
                              << "ws://192.168.1.50:8787/ws";
    QTest::newRow("https default") << "https://cam.local:443" << "https://cam.local" << "wss://cam.local:443/ws";
    QTest::newRow("https no port") << "https://cam.local" << "https://cam.local" << "wss://cam.local:443/ws";
    // 80 is not the default for https, so both addresses keep it.
    QTest::newRow("https on 80 keeps it") << "https://cam.local:80" << "https://cam.local:80" << "wss://cam.local:80/ws";
}

void TestLocalNetworkAddress::baseAddresses()
{
    QFETCH(QString, candidate);
    QFETCH(QString, http);
    QFETCH(QString, ws);
    QCOMPARE(LocalNetworkAddress::baseHttpUrl(QUrl(candidate)), http);
    QCOMPARE(LocalNetworkAddress::baseWsUrl(QUrl(candidate)), ws);
}

// Only strings and URLs are handled, so no GUI application or display is needed.
QTEST_GUILESS_MAIN(TestLocalNetworkAddress)
#include "tst_local_network_address.moc"
