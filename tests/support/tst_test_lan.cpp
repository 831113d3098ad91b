/*
 * Starts udp_probe as separate processes on the hosts of a TestLan: hosts 1 and 2 receive, then
 * host 0 sends one broadcast and one multicast datagram. A socket in the test's own process
 * listens on the same port and group throughout. The order matters: UDP does not resend, so each
 * receiver has to report "ready" before anything is sent. The receivers' exit codes and output
 * show what arrived, and the outside socket has to stay empty.
 */
#include <unistd.h>

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

#include "support/test_lan.h"
#include "support/test_paths.h"

// Three test hosts on their own LAN: a broadcast and a multicast datagram from one reach the two others, and the
// namespace the suite runs in (where this process is) receives nothing.
class TestTestLan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void broadcastAndMulticastStayOnTheTestLan();
};

static QString probe()
{
    return testProgramPath(QStringLiteral("udp_probe"));
}

void TestTestLan::broadcastAndMulticastStayOnTheTestLan()
{
    if (geteuid() != 0)
        QSKIP("test hosts need root (run through scripts/test.sh)");
    TestLan lan(3);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));

    // A listener where the suite itself runs, on the same port and group.
    QUdpSocket outside;
    QVERIFY(outside.bind(QHostAddress(QHostAddress::AnyIPv4), 42424, QUdpSocket::ShareAddress));
    outside.joinMulticastGroup(QHostAddress(QStringLiteral("239.255.42.42")));

    const QStringList group = {QStringLiteral("239.255.42.42")};
    std::vector<std::unique_ptr<QProcess>> receivers;
    // Each receiver waits for 2 datagrams, one broadcast and one multicast, for at most 15000 ms.
    for (int host : {1, 2}) {
        QProcess *receiver = lan.start(host, probe(),
                                       {QStringLiteral("receive"), QStringLiteral("42424"), QStringLiteral("2"),
                                        QStringLiteral("15000"), group[0], lan.address(host)});
        // Owned before the checks below, because a failing QVERIFY returns from the test at once.
        receivers.emplace_back(receiver);
        QVERIFY(receiver->waitForReadyRead(10000));
        QCOMPARE(receiver->readLine().trimmed(), QByteArray("ready"));
    }

    QVERIFY(lan.run(0, probe(), {QStringLiteral("send"), lan.broadcastAddress(), QStringLiteral("42424"),
                                  QStringLiteral("hello-broadcast")})
                );
    QVERIFY(lan.run(0, probe(), {QStringLiteral("send"), group[0], QStringLiteral("42424"),
                                  QStringLiteral("hello-multicast"), lan.address(0)})
                );

    for (auto &receiver : receivers) {
        QVERIFY(receiver->waitForFinished(15000));
        // 0 means that both datagrams came; a receiver that timed out exits with 1.
        QCOMPARE(receiver->exitCode(), 0);
        const QString out = QString::fromUtf8(receiver->readAllStandardOutput());
        QVERIFY2(out.contains(lan.address(0) + QStringLiteral(" hello-broadcast")), qPrintable(out));
        QVERIFY2(out.contains(lan.address(0) + QStringLiteral(" hello-multicast")), qPrintable(out));
    }
    // An absence raises no signal, so a stray datagram gets 200 ms to show up before the check.
    QTest::qWait(200);
    QVERIFY2(!outside.hasPendingDatagrams(), "a test-LAN datagram reached the suite's own namespace");
}

QTEST_GUILESS_MAIN(TestTestLan)
#include "tst_test_lan.moc"
