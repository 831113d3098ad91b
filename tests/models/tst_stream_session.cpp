/*
 * Checks how a server address and an optional router address become the web link at which a stream
 * is watched. An address is first reduced to scheme, host and non-default port, or replaced by the
 * viewer site when its host is one of the build's own; the path with stream id and code is then
 * added. The viewer site comes from an environment variable if set, otherwise from the build. Each
 * test therefore starts with that variable set and ends with it removed, so no result depends on
 * the machine's environment.
 */
#include <QtTest>

#include "models/stream_session.h"

// The build's settings, given to this test as they are given to the library.
static const QString kBuildSite = QStringLiteral(VELMORA_DEFAULT_PUBLIC_VIEWER_BASE);
// Split on commas without trimming, so a space after a comma in the build setting would become
// part of a host name.
static const QStringList kOwnHosts = QStringLiteral(VELMORA_OWN_HOSTS).split(QLatin1Char(','));
// Has no trailing slash although init sets one, so each comparison with it also proves that the
// slash is dropped.
static const QString kTestSite = QStringLiteral("https://view.example.test");

class TestStreamSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, and cleanup after each, so
    // siteSetting can unset the variable without affecting other tests.
    void init() { qputenv("VELMORA_PUBLIC_VIEWER_BASE", "https://view.example.test/"); }
    void cleanup() { qunsetenv("VELMORA_PUBLIC_VIEWER_BASE"); }

    void publicViewerBase_data();
    void publicViewerBase();
    void ownHostsLinkToTheViewerSite();
    void webLinks_data();
    void webLinks();
    void siteSetting();
};

void TestStreamSession::publicViewerBase_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("base");
    QTest::newRow("LAN address with port and path") << "http://192.168.1.20:8787/api"
                                                    << "http://192.168.1.20:8787";
    // 443 says nothing new for https and is left out; the http row further down keeps it, because
    // there the default is 80.
    QTest::newRow("https default port dropped") << "https://example.test:443/x"
                                                << "https://example.test";
    // Query and fragment go together with the path, leaving only what identifies the server.
    QTest::newRow("http default port dropped") << "http://example.test:80/path?q=1#f"
                                               << "http://example.test";
    QTest::newRow("other https port kept") << "https://example.test:8443/"
                                           << "https://example.test:8443";
    QTest::newRow("443 is not http's default") << "http://example.test:443"
                                               << "http://example.test:443";
    QTest::newRow("no port named") << "https://example.test/a/b"
                                   << "https://example.test";
    QTest::newRow("trimmed, host lower-cased") << "  https://Example.TEST/a  "
                                               << "https://example.test";
    // The scheme is carried over as it is: wss does not become https.
    QTest::newRow("websocket address") << "wss://relay.example.test/ws"
                                       << "wss://relay.example.test";
    QTest::newRow("user info dropped") << "http://user:pw@10.0.0.5:8787/"
                                       << "http://10.0.0.5:8787";
    // Without the brackets the port could not be told from the last group of the address.
    QTest::newRow("IPv6 keeps its brackets") << "http://[fe80::1]:8787/"
                                             << "http://[fe80::1]:8787";
    QTest::newRow("not an address") << "not an address"
                                    << "not an address";
    // With no scheme there is no host to take out, so the text comes back trimmed but otherwise
    // unchanged.
    QTest::newRow("no host") << "  10.0.0.5:8787  "
                             << "10.0.0.5:8787";
    QTest::newRow("empty") << ""
                           << "";
    // Own hosts must match as a whole. A prefix match would send this foreign address to the
    // viewer site. value(0) gives an empty text rather than failing on an empty list.
    QTest::newRow("look-alike host is not ours") << "https://" + kOwnHosts.value(0) + ".evil.test/"
                                                 << "https://" + kOwnHosts.value(0) + ".evil.test";
}

void TestStreamSession::publicViewerBase()
{
    QFETCH(QString, address);
    QFETCH(QString, base);
    QCOMPARE(StreamSession::publicViewerBaseFor(address), base);
}

void TestStreamSession::ownHostsLinkToTheViewerSite()
{
    // Guards the loop, which would pass without checking anything if the list were empty. Adding
    // or removing a host in the build setting means changing this number.
    QCOMPARE(kOwnHosts.size(), 4);
    for (const QString &host : kOwnHosts) {
        QCOMPARE(
            StreamSession::publicViewerBaseFor(QStringLiteral("https://") + host + QStringLiteral("/api")), kTestSite);
        // A leading space, upper case, plain http and port 8080 must not hide an own host, and
        // none of them reaches the result.
        QCOMPARE(
            StreamSession::publicViewerBaseFor(QStringLiteral(" HTTP://") + host.toUpper() + QStringLiteral(":8080")),
            kTestSite);
    }
}

void TestStreamSession::webLinks_data()
{
    QTest::addColumn<QString>("serverHttp");
    QTest::addColumn<QString>("routerHttp"); // "-" for none
    QTest::addColumn<QString>("link");
    const QString ownApi = QStringLiteral("https://") + kOwnHosts.value(0);

    QTest::newRow("LAN server, no router") << "http://10.0.0.5:8787/"
                                           << "-"
                                           << "http://10.0.0.5:8787/watch/s?code=c";
    // The router decides even when the server has a LAN address, so this link leads to the viewer
    // site.
    QTest::newRow("router of our own") << "http://10.0.0.5:8787/" << ownApi << kTestSite + "/watch/s?code=c";
    QTest::newRow("own server address") << ownApi + "/v1"
                                        << "-" << kTestSite + "/watch/s?code=c";
    QTest::newRow("router wins over server") << ownApi << "http://192.168.1.20:8787/api"
                                             << "http://192.168.1.20:8787/watch/s?code=c";
    // A router of spaces only counts as absent, so the server address is used instead of an empty
    // base.
    QTest::newRow("blank router is none") << "http://10.0.0.5:8787"
                                          << "  "
                                          << "http://10.0.0.5:8787/watch/s?code=c";
}

void TestStreamSession::webLinks()
{
    QFETCH(QString, serverHttp);
    QFETCH(QString, routerHttp);
    QFETCH(QString, link);
    // The mark keeps "no router" apart from a blank one: "-" becomes nullopt, while two spaces are
    // passed on as a router value.
    const std::optional<QString> router
        = routerHttp == QLatin1String("-") ? std::nullopt : std::optional<QString>(routerHttp);
    // The order is code, server, stream id, router. The first three are all texts, so the compiler
    // would not notice a swap; the distinct "c" and "s" make one visible in the link.
    QCOMPARE(StreamSession::webUrlFor(QStringLiteral("c"), serverHttp, QStringLiteral("s"), router), link);

    const StreamSession session({ .streamId = QStringLiteral("s"),
        .code = QStringLiteral("c"),
        .serverHttp = serverHttp,
        .serverWs = QStringLiteral("ws://10.0.0.5:8787/ws"),
        .routerHttp = router,
        .childId = QStringLiteral("k1"),
        .childName = QStringLiteral("Mira") });
    // The session must give the same link as the static function for the same inputs, so the two
    // cannot drift apart.
    QCOMPARE(session.webUrl(), link);
}

void TestStreamSession::siteSetting()
{
    QCOMPARE(StreamSession::publicViewerSite(), kTestSite);
    // The second call must see the change, so the site has to be looked up at each call and not
    // cached from the first.
    qunsetenv("VELMORA_PUBLIC_VIEWER_BASE");
    QCOMPARE(StreamSession::publicViewerSite(), kBuildSite);
    // Links are made by adding "/watch/..." to the site, so a slash at the end of the build
    // setting would give a double one.
    QVERIFY(kBuildSite.startsWith(QLatin1String("https://")) && !kBuildSite.endsWith(QLatin1Char('/')));
    // The router argument is left out here and defaults to none, so the own host in the server
    // address selects the site.
    QCOMPARE(StreamSession::webUrlFor(
                 QStringLiteral("c1"), QStringLiteral("https://") + kOwnHosts.value(1), QStringLiteral("s1")),
        kBuildSite + QStringLiteral("/watch/s1?code=c1"));
}

QTEST_GUILESS_MAIN(TestStreamSession)
#include "tst_stream_session.moc"
