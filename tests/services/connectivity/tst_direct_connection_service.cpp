/*
 * Checks DirectConnectionService and the JSON text of DirectConnectionInfo without opening a
 * hotspot. The data function builds the expected text for each row, and the test of the same name
 * passes the row's values to startAndroidHotspot, then compares single fields as well as the
 * serialized whole. The last test fills an info by hand, because the values of a running hotspot
 * never come from the service here.
 */
#include <QtTest>

#include "services/connectivity/direct_connection_service.h"

// The direct route's hotspot cannot be opened here: the service says so in the form the pairing payload carries.
class TestDirectConnectionService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hotspotIsUnsupportedAndNotRunning_data();
    void hotspotIsUnsupportedAndNotRunning();
    void directHostCannotBeBound();
    void infoJsonKeepsKeyOrderAndDropsEmptyValues();
};

namespace {

// Mirrors the name that toJson writes and is fixed at compile time: a system that is neither
// Windows nor macOS counts as linux.
QString platform()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

} // namespace

void TestDirectConnectionService::hotspotIsUnsupportedAndNotRunning_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("json");

    // Dumped as a JSON string, the message brings its own quotes and escapes, which is why the
    // rows insert %1 without quotes around it.
    const QString message = dumpJson(Json(toStdString(DirectConnectionService::unsupportedMessage())));
    const QString head = QStringLiteral("{\"platform\":\"%1\",\"supported\":false,\"running\":false,").arg(platform());
    QTest::newRow("name and password")
        << QStringLiteral("secret-pass") << QStringLiteral("Nursery")
        << head + QStringLiteral("\"preferredSsid\":\"Nursery\",\"preferredPassword\":\"secret-pass\",\"message\":%1}").arg(message);
    QTest::newRow("empty password") << QString() << QStringLiteral("Nursery")
                                    << head + QStringLiteral("\"preferredSsid\":\"Nursery\",\"message\":%1}").arg(message);
    QTest::newRow("neither") << QString() << QString() << head + QStringLiteral("\"message\":%1}").arg(message);
}

void TestDirectConnectionService::hotspotIsUnsupportedAndNotRunning()
{
    QFETCH(QString, password);
    QFETCH(QString, ssid);
    QFETCH(QString, json);

    DirectConnectionService service;
    const DirectConnectionInfo info = service.startAndroidHotspot(password, ssid);
    QVERIFY(!info.supported);
    QVERIFY(!info.running);
    // The requested name and password come back as preferred values alone; ssid and password would
    // describe a running hotspot and stay unset.
    QCOMPARE(info.ssid, std::nullopt);
    QCOMPARE(info.password, std::nullopt);
    QCOMPARE(info.preferredSsid, ssid);
    QCOMPARE(info.preferredPassword, password);
    QVERIFY(info.message->startsWith(QStringLiteral("Direct connection uses Android LocalOnlyHotspot. ")));
    QCOMPARE(dumpJson(info.toJson()), json);
    service.stopAndroidHotspot();
    // A start after a stop must equal the first result, so no compared field may vary from call to
    // call.
    QCOMPARE(service.startAndroidHotspot(password, ssid), info);
}

void TestDirectConnectionService::directHostCannotBeBound()
{
    DirectConnectionService service;
    QVERIFY(!service.bindToDirectHost(QStringLiteral("192.168.43.1")));
    QVERIFY(!service.bindToDirectHost(QString()));
}

void TestDirectConnectionService::infoJsonKeepsKeyOrderAndDropsEmptyValues()
{
    DirectConnectionInfo info;
    info.supported = true;
    info.running = true;
    info.ssid = QStringLiteral("Cam-1");
    // Set but empty, which differs from nullopt. The expected text has neither a password nor a
    // message key, so emptiness is enough to drop one.
    info.password = QString();
    info.preferredSsid = QStringLiteral("Nursery");
    info.preferredPassword = QStringLiteral("pass-1234");
    info.message = QString();
    QCOMPARE(dumpJson(info.toJson()),
             QStringLiteral("{\"platform\":\"%1\",\"supported\":true,\"running\":true,\"ssid\":\"Cam-1\","
                            "\"preferredSsid\":\"Nursery\",\"preferredPassword\":\"pass-1234\"}")
                 .arg(platform()));
}

QTEST_GUILESS_MAIN(TestDirectConnectionService)
#include "tst_direct_connection_service.moc"
