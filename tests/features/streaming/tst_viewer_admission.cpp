/*
 * Passes viewer connection objects to ViewerAdmission::isLoopbackViewer and compares the result
 * with each row's flag, covering loopback addresses in several spellings as well as missing or
 * malformed values.
 */
#include <QtTest>

#include "features/streaming/viewers/viewer_admission.h"

class TestViewerAdmission : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only a viewer on this computer has its peer gather on loopback; any other address, or none, must not.
    void loopbackViewer_data()
    {
        QTest::addColumn<Json>("connection");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("127.0.0.1") << Json { { "ipAddress", "127.0.0.1" } } << true;
        QTest::newRow("elsewhere in 127/8") << Json { { "ipAddress", "127.5.6.7" } } << true;
        QTest::newRow("::1") << Json { { "ipAddress", "::1" } } << true;
        QTest::newRow("v4-mapped loopback") << Json { { "ipAddress", "::ffff:127.0.0.1" } } << true;
        QTest::newRow("LAN address") << Json { { "ipAddress", "192.168.1.20" } } << false;
        QTest::newRow("unspecified") << Json { { "ipAddress", "0.0.0.0" } } << false;
        // Only a literal address counts: the name is refused even though it normally resolves to
        // loopback.
        QTest::newRow("host name") << Json { { "ipAddress", "localhost" } } << false;
        QTest::newRow("empty") << Json { { "ipAddress", "" } } << false;
        // The value has the wrong JSON type, which must give false and neither throw nor be
        // converted to an address.
        QTest::newRow("a number") << Json { { "ipAddress", 2130706433 } } << false;
        // With no "ipAddress" key the answer is false, the same as for an empty one.
        QTest::newRow("no address") << Json::object() << false;
    }
    void loopbackViewer()
    {
        QFETCH(Json, connection);
        QFETCH(bool, loopback);
        QCOMPARE(ViewerAdmission::isLoopbackViewer(connection), loopback);
    }
};

QTEST_GUILESS_MAIN(TestViewerAdmission)
#include "tst_viewer_admission.moc"
