#include <QTcpServer>
#include <QtTest>

#include "support/raw_http_client.h"
#include "support/refusing_port.h"

// The suite's "nothing listens here" address: refused, and no other server can take the port while it is held.
class TestRefusingPort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusesAndKeepsThePort()
    {
        RefusingPort refusing;
        QVERIFY(refusing.port() != 0);
        QVERIFY(RawHttpClient::isRefused(refusing.port()));
        QTcpServer other; // sets the address-reuse option, as every server made with Qt does
        QVERIFY(!other.listen(QHostAddress::LocalHost, refusing.port()));
        QVERIFY(!other.listen(QHostAddress::AnyIPv4, refusing.port()));
        QCOMPARE(refusing.url(QStringLiteral("ws")), QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(refusing.port())));
    }
};

QTEST_GUILESS_MAIN(TestRefusingPort)
#include "tst_refusing_port.moc"
