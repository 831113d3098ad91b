/*
 * Checks how country codes, region ids and the answer of a position lookup are turned into a
 * routing region, and that the region table holds together. The lookups are called directly, with
 * one row or check per case. Detection runs end to end instead: detect() points a real
 * RoutingRegionService at a local server, spins the event loop until the callback has delivered a
 * result, and hands it back for comparison. A JSON object without a known country gives global and
 * may still carry a position, which keeps it apart from a failed detection.
 */
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QtTest>

#include "services/routing/routing_region_service.h"
#include "support/loopback_http_server.h"

Q_DECLARE_METATYPE(std::optional<double>)

// Runs with an en_US system locale, whose region (north_america) is every failed detection's answer.
class TestRoutingRegionService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void countryCodes_data();
    void countryCodes();
    void idsAreExact();
    void numbersFromJsonOrText_data();
    void numbersFromJsonOrText();
    void detection_data();
    void detection();
    void detectionTimesOut();
    void tableIsCompleteAndDisjoint();

private:
    // The default of two seconds stays under the five seconds QTRY_VERIFY waits by default, so the
    // service's own limit is reached before the test gives up.
    DetectedRoutingRegion detect(const QUrl &base, std::chrono::milliseconds timeout = std::chrono::seconds(2));
};

void TestRoutingRegionService::countryCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("region");
    QTest::newRow("gb lower case") << "gb" << "western_europe";
    QTest::newRow("UK") << "UK" << "western_europe";
    QTest::newRow("XK unknown") << "XK" << "global";
    QTest::newRow("empty") << "" << "global";
    QTest::newRow("JP") << "JP" << "east_asia";
    QTest::newRow("ZW last of africa") << "ZW" << "africa";
    // Codes of former countries are resolved on the locale path; idsAreExact() shows the plain
    // lookup answering global for the same DD.
    QTest::newRow("deprecated DD") << "DD" << "western_europe";
    QTest::newRow("deprecated BU") << "bu" << "southeast_asia";
    QTest::newRow("deprecated ZR") << "ZR" << "africa";
}

void TestRoutingRegionService::countryCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, region);
    QCOMPARE(RoutingRegionService::regionForLocaleCountry(code), region);
}

void TestRoutingRegionService::idsAreExact()
{
    QCOMPARE(RoutingRegionService::regionForId(QStringLiteral("western_europe")).latitude, 52.37);
    QCOMPARE(RoutingRegionService::regionForId(QStringLiteral("Western_Europe")).id, QStringLiteral("global"));
    QCOMPARE(RoutingRegionService::regionForId(QString()).id, QStringLiteral("global"));
    QCOMPARE(RoutingRegionService::regionForLocale(), QStringLiteral("north_america"));
    // Without a region of its own the deprecated code DD is not in any set.
    QCOMPARE(RoutingRegionService::_regionFromCountryCode(QStringLiteral("DD")), QStringLiteral("global"));
    QCOMPARE(RoutingRegionService::_regionFromCountryCode(std::nullopt), QStringLiteral("global"));
}

void TestRoutingRegionService::numbersFromJsonOrText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<double>>("expected");
    QTest::newRow("number") << QByteArray("139.7") << std::optional<double>(139.7);
    QTest::newRow("integer") << QByteArray("-3") << std::optional<double>(-3);
    QTest::newRow("numeric text") << QByteArray("\"35.6\"") << std::optional<double>(35.6);
    // Text such as NaN or inf does name a double, yet only finite numbers may come out, since a
    // latitude or longitude is read from it.
    QTest::newRow("text NaN") << QByteArray("\"NaN\"") << std::optional<double>();
    QTest::newRow("text infinity") << QByteArray("\"inf\"") << std::optional<double>();
    QTest::newRow("words") << QByteArray("\"north\"") << std::optional<double>();
    QTest::newRow("bool") << QByteArray("true") << std::optional<double>();
    QTest::newRow("null") << QByteArray("null") << std::optional<double>();
}

void TestRoutingRegionService::numbersFromJsonOrText()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<double>, expected);
    const Json value = *tryParseJson(json);
    QCOMPARE(RoutingRegionService::_numberOrNull(&value), expected);
    QCOMPARE(RoutingRegionService::_numberOrNull(nullptr), std::nullopt);
}

DetectedRoutingRegion TestRoutingRegionService::detect(const QUrl &base, std::chrono::milliseconds timeout)
{
    QObject context;
    std::optional<DetectedRoutingRegion> result;
    // The service is a temporary that is gone when this statement ends, so the lookup has to
    // finish without it; context and result live on through the wait below.
    RoutingRegionService(base).detectCurrentRegion(&context, [&](DetectedRoutingRegion r) { result = r; }, timeout);
    // QTRY_VERIFY leaves the enclosing function with a bare return, which a function returning a
    // value can't have. Inside the lambda a timeout only ends the lambda, and the caller then gets
    // a default region.
    [&] { QTRY_VERIFY(result.has_value()); }();
    return result.value_or(DetectedRoutingRegion{});
}

void TestRoutingRegionService::detection_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("region");
    QTest::addColumn<std::optional<double>>("latitude");
    QTest::addColumn<std::optional<double>>("longitude");
    const std::optional<double> none;
    QTest::newRow("text and number")
        << 200 << QByteArray(R"({"country_code":"JP","latitude":"35.6","longitude":139.7})") << "east_asia"
        << std::optional<double>(35.6) << std::optional<double>(139.7);
    QTest::newRow("no country, a position")
        << 200 << QByteArray(R"({"latitude":1.5,"longitude":2})") << "global" << std::optional<double>(1.5)
        << std::optional<double>(2);
    QTest::newRow("unknown country") << 200 << QByteArray(R"({"country_code":"XK"})") << "global" << none << none;
    // The body names JP, but the status is not a success, so it is ignored and the locale's region
    // wins without a position.
    QTest::newRow("429") << 429 << QByteArray(R"({"country_code":"JP"})") << "north_america" << none << none;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "north_america" << none << none;
    QTest::newRow("a list") << 200 << QByteArray("[1]") << "north_america" << none << none;
}

void TestRoutingRegionService::detection()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.setHandler([&](const QHttpServerRequest &) {
        return QHttpServerResponse(QByteArrayLiteral("application/json"), body,
                                   QHttpServerResponder::StatusCode(status));
    });
    QFETCH(QString, region);
    QFETCH(std::optional<double>, latitude);
    QFETCH(std::optional<double>, longitude);
    const DetectedRoutingRegion result = detect(server.httpUrl());
    QCOMPARE(result, (DetectedRoutingRegion{region, latitude, longitude}));
    QCOMPARE(server.requests().value(0).path, QStringLiteral("/json/"));
}

void TestRoutingRegionService::detectionTimesOut()
{
    // Accepts the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QElapsedTimer clock;
    clock.start();
    const DetectedRoutingRegion result
        = detect(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())), std::chrono::milliseconds(200));
    QCOMPARE(result, (DetectedRoutingRegion{QStringLiteral("north_america"), std::nullopt, std::nullopt}));
    // The limit is 200 ms; the wide margin allows for a slow machine but still falls short of the
    // five seconds detect() would spin for.
    QVERIFY(clock.elapsed() < 3000);
}

void TestRoutingRegionService::tableIsCompleteAndDisjoint()
{
    const QList<RoutingRegion> &table = RoutingRegion::all();
    QCOMPARE(table.size(), 13);
    QSet<QString> seen;
    for (const RoutingRegion &region : table) {
        // Having a latitude and being global must exclude each other: an entry with both or with
        // neither fails here.
        QCOMPARE(region.latitude.has_value(), region.id != QLatin1String("global"));
        for (const QString &code : region.countries) {
            // One set spans the whole table, so a code listed twice fails, whether in two regions
            // or in the same one, and the message names it.
            QVERIFY2(!seen.contains(code), qPrintable(code));
            seen.insert(code);
        }
    }
}

QTEST_GUILESS_MAIN(TestRoutingRegionService)
#include "tst_routing_region_service.moc"
