/*
 * Checks with data tables how a server description is put together from a host list, and how
 * interface addresses are filtered and sorted into such a list. The first test feeds hosts, port,
 * stream id and code to LocalLanServerInfo and compares the derived addresses. The second feeds
 * invented interfaces to LanHosts::order, so its result does not depend on the machine. The last
 * one reads the machine's real interfaces and can check only what must hold for whatever it finds.
 */
#include <QtTest>

#include "services/local_network/lan_hosts.h"
#include "services/local_network/local_lan_server_info.h"

using Addresses = QList<LanHosts::InterfaceAddress>;
// The test table stores its cells by meta-type, so addColumn and QFETCH need this type to be
// declared.
Q_DECLARE_METATYPE(Addresses)

// The addresses a LAN server announces, and the order viewers try them in.
class TestLocalLanServerInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void infoIsBuiltFromTheFirstHost_data();
    void infoIsBuiltFromTheFirstHost();
    void hostsArePrivateAndOrderedByInterfaceKind_data();
    void hostsArePrivateAndOrderedByInterfaceKind();
    void systemHostsAreOrderedPrivateIpv4();
};

void TestLocalLanServerInfo::infoIsBuiltFromTheFirstHost_data()
{
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("serverHttp");
    QTest::addColumn<QString>("serverWs");
    QTest::addColumn<QString>("webUrl");

    QTest::newRow("first LAN host")
        << QStringList { "192.168.1.20", "10.0.0.5" } << "192.168.1.20" << "http://192.168.1.20:8787"
        << "ws://192.168.1.20:8787/ws" << "http://192.168.1.20:8787/watch/s-1?code=c-1";
    // The loopback address stands in for the missing host in each URL, while hosts() must still
    // return the empty list.
    QTest::newRow("no LAN host: loopback")
        << QStringList {} << "127.0.0.1" << "http://127.0.0.1:8787" << "ws://127.0.0.1:8787/ws"
        << "http://127.0.0.1:8787/watch/s-1?code=c-1";
}

void TestLocalLanServerInfo::infoIsBuiltFromTheFirstHost()
{
    QFETCH(QStringList, hosts);
    const LocalLanServerInfo info(hosts, 8787, QStringLiteral("s-1"), QStringLiteral("c-1"));
    QTEST(info.host(), "host");
    QCOMPARE(info.port(), quint16(8787));
    QTEST(info.serverHttp(), "serverHttp");
    QTEST(info.serverWs(), "serverWs");
    QTEST(info.webUrl(), "webUrl");
    QCOMPARE(info.hosts(), hosts);
}

void TestLocalLanServerInfo::hostsArePrivateAndOrderedByInterfaceKind_data()
{
    QTest::addColumn<Addresses>("addresses");
    QTest::addColumn<QStringList>("ordered");

    QTest::newRow("only private ranges, each once")
        << Addresses { { "eth0", "8.8.8.8" }, { "eth0", "172.15.0.1" }, { "eth0", "172.16.0.1" },
                       { "eth0", "172.31.9.9" }, { "eth0", "172.32.0.1" }, { "eth1", "172.16.0.1" },
                       { "eth0", "100.64.0.1" }, { "eth0", "192.169.0.1" } }
        << QStringList { "172.16.0.1", "172.31.9.9" };
    // Inside a group the input order stays, so wlp2s0 comes before WLAN0. The upper-case name
    // still counts as wi-fi.
    QTest::newRow("wi-fi, then 192.168 (a hotspot too), then 10., then the rest")
        << Addresses { { "docker0", "172.17.0.1" }, { "eth0", "10.1.2.3" }, { "enp3s0", "192.168.5.2" },
                       { "wlp2s0", "10.9.9.9" }, { "swlan0", "192.168.43.1" }, { "WLAN0", "172.20.1.1" } }
        << QStringList { "10.9.9.9", "172.20.1.1", "192.168.5.2", "192.168.43.1", "10.1.2.3", "172.17.0.1" };
    QTest::newRow("hotspot-like wi-fi names are not wi-fi")
        << Addresses { { "ap0", "172.18.0.1" }, { "p2p-wlan0-0", "172.19.0.1" }, { "wlan1", "172.21.0.1" } }
        << QStringList { "172.21.0.1", "172.18.0.1", "172.19.0.1" };
    QTest::newRow("cellular goes last even on 192.168 and wi-fi-like names")
        << Addresses { { "rmnet_data0", "192.168.0.9" }, { "ccmni1", "10.0.0.9" }, { "rmnet_wlan", "10.0.0.8" },
                       { "eth2", "172.22.0.1" } }
        << QStringList { "192.168.0.9", "10.0.0.9", "10.0.0.8", "172.22.0.1" };
    // The four addresses fall into four groups and are given in exactly the reverse of the
    // expected order.
    QTest::newRow("group order beats discovery order")
        << Addresses { { "eth0", "172.16.1.1" }, { "eth1", "10.0.0.1" }, { "eth2", "192.168.0.1" },
                       { "wifi0", "172.16.2.2" } }
        << QStringList { "172.16.2.2", "192.168.0.1", "10.0.0.1", "172.16.1.1" };
}

void TestLocalLanServerInfo::hostsArePrivateAndOrderedByInterfaceKind()
{
    QFETCH(Addresses, addresses);
    QTEST(LanHosts::order(addresses), "ordered");
}

void TestLocalLanServerInfo::systemHostsAreOrderedPrivateIpv4()
{
    // Without a private address the list is empty and the test passes.
    const QStringList hosts = LanHosts::current();
    for (const QString &host : hosts) {
        QHostAddress address;
        QVERIFY2(address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol, qPrintable(host));
        QVERIFY2(LanHosts::isPrivate(host), qPrintable(host));
    }
    QCOMPARE(QSet<QString>(hosts.begin(), hosts.end()).size(), hosts.size());
}

QTEST_GUILESS_MAIN(TestLocalLanServerInfo)
#include "tst_local_lan_server_info.moc"
