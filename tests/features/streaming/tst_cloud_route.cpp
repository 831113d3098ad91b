#include <QtTest>

#include "features/streaming/carriers/cloud_route.h"

class TestCloudRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A claim of the route again starts only when the relay client's socket is gone; a relay's own error frame, or
    // a socket error that its closing event follows, must not start a second one.
    void onlyTheSocketsEndStartsAReclaim_data()
    {
        QTest::addColumn<Json>("event");
        QTest::addColumn<bool>("ends");
        QTest::newRow("closed") << Json { { "type", "closed" } } << true;
        QTest::newRow("opening failed")
            << Json { { "type", "error" }, { "message", "WebSocket connection failed: Connection refused" } } << true;
        QTest::newRow("error of an open socket")
            << Json { { "type", "error" }, { "message", "WebSocket error: The remote host closed the connection" } }
            << false;
        QTest::newRow("relay's own error frame") << Json { { "type", "error" }, { "message", "unknown stream" } }
                                                 << false;
        QTest::newRow("error without message") << Json { { "type", "error" } } << false;
        QTest::newRow("error with a number as message") << Json { { "type", "error" }, { "message", 3 } } << false;
        QTest::newRow("type of another kind") << Json { { "type", 3 } } << false;
        QTest::newRow("registered") << Json { { "type", "registered" } } << false;
        QTest::newRow("no type") << Json::object() << false;
    }

    void onlyTheSocketsEndStartsAReclaim()
    {
        QFETCH(Json, event);
        QFETCH(bool, ends);
        QCOMPARE(CloudRoute::endsTheSocket(event), ends);
    }
};

QTEST_GUILESS_MAIN(TestCloudRoute)
#include "tst_cloud_route.moc"
