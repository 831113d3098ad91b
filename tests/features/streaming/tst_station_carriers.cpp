#include <QTcpServer>
#include <QtTest>

#include "features/streaming/carriers/station_carriers.h"
#include "models/stream_session.h"

class TestStationCarriers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A restart on a port another program holds: the server stays stopped and leaves no address of its last run
    // behind for the pairing or the candidates; a stop forgets the address too.
    void aLanServerThatCannotBindLeavesNoAddress()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::AnyIPv4, 0));
        const StreamSession session(StreamSession::Fields { .streamId = "stream-1", .code = "123456" });
        StationCarriers carriers(QStringLiteral("camera-client"), nullptr);

        QCOMPARE(carriers.startLanServer(session, Json::object(), 0), std::nullopt);
        QVERIFY(carriers.lanServerRunning());
        QVERIFY(carriers.lanServerInfo());
        QCOMPARE(carriers.currentLanInfo()->serverHttp(), carriers.lanServerInfo()->serverHttp());

        const std::optional<QString> error = carriers.startLanServer(session, Json::object(), holder.serverPort());
        QVERIFY(error);
        QVERIFY2(error->contains(QString::number(holder.serverPort())), qPrintable(*error));
        QVERIFY(!carriers.lanServerRunning());
        QVERIFY(!carriers.lanServerInfo());
        QVERIFY(!carriers.currentLanInfo());

        QCOMPARE(carriers.startLanServer(session, Json::object(), 0), std::nullopt);
        carriers.stopLanServer();
        QVERIFY(!carriers.lanServerRunning());
        QVERIFY(!carriers.lanServerInfo());
        QVERIFY(!carriers.currentLanInfo());
    }
};

QTEST_GUILESS_MAIN(TestStationCarriers)
#include "tst_station_carriers.moc"
