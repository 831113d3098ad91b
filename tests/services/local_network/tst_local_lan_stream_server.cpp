/*
 * Starts a LAN stream server for each test, talks to it over raw HTTP and compares status, header
 * names and body with exact expectations. The fixture's clock, now, drives the rate limiter: tests
 * set it directly or call nextWindow, and otherwise it is left alone. Eight limited requests fit
 * in one window, so a test that sends more has to move the clock or expect a 429. Tests look at
 * the activity log both through the events route and directly in the server object, where the
 * order is the opposite one.
 */
#include <QtTest>

#include <QTcpServer>

#include "lan_server_fixture.h"
#include "models/timestamp.h"
#include "services/local_network/browser_viewer_page.h"
#include "services/local_network/local_lan_server_error.h"

// The LAN stream server's HTTP side over real sockets on loopback: the route table with its exact answers and
// headers, access by code, the rate windows, the activity log, still frames, and start/stop.
class TestLocalLanStreamServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void routesAnswerExactly_data();
    void routesAnswerExactly();
    void pairingAnswerNeverCarriesTheCodeWithoutAccess_data();
    void pairingAnswerNeverCarriesTheCodeWithoutAccess();
    void stillFrameFollowsTheAfterParameter_data();
    void stillFrameFollowsTheAfterParameter();
    void failingRequestAnswers500();
    void activityLogKeepsTheNewest200WithRisingIds();

    void ninthLimitedRequestInAWindowIsRefused_data();
    void ninthLimitedRequestInAWindowIsRefused();
    void limitedPathsShareOneBucketPerAddress();
    void unlimitedRoutesAreNeverRefused();

    void portInUseFailsWithTheReasonAndStaysStopped();
    void startStopStartOnTheSamePort();
    void stateSurvivesARestart();
    void oversizedBodyIsCut();

private:
    // Created by init and destroyed by cleanup, which QTest also calls after a failed test, so a
    // check that returns early does not leave a server behind.
    std::unique_ptr<LanServerFixture> _lan;
};

namespace {

QByteArray code()
{
    return LanServerFixture::kCode;
}

// Placeholders of the expected texts: {code}, {http} and {ws} (the running server's addresses).
QByteArray expand(QByteArray text, const LocalLanServerInfo &info)
{
    // QTest builds the data rows before init runs, when there is no server to ask for its
    // addresses. The rows therefore carry placeholders, and the test function fills them in.
    return text.replace("{code}", code())
        .replace("{http}", info.serverHttp().toUtf8())
        .replace("{ws}", info.serverWs().toUtf8());
}

QByteArray invalidUtf8Body()
{
    // The byte C3 opens a two-byte UTF-8 character, but 28, an opening parenthesis, cannot
    // continue it. The JSON around the string is well formed, so only the encoding is at fault.
    return QByteArray("{\"type\":\"x\",\"data\":\"\xC3\x28\"}");
}

} // namespace

void TestLocalLanStreamServer::init()
{
    // QTest calls init for each data row as well, so the rows of a table do not use up each
    // other's rate window.
    _lan = std::make_unique<LanServerFixture>();
    _lan->start();
}

void TestLocalLanStreamServer::cleanup()
{
    _lan.reset();
}

void TestLocalLanStreamServer::routesAnswerExactly_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType"); // "" = no content-type header at all
    QTest::addColumn<QByteArray>("answer");

    const QByteArray json = "application/json; charset=utf-8";
    const QByteArray html = "text/html; charset=utf-8";
    // The page passes through expand like the other answers, so this comparison relies on the page
    // containing none of the three placeholders.
    const QByteArray page = BrowserViewerPage::html();

    QTest::newRow("health without code: only ok and server")
        << QByteArray("GET") << QByteArray("/api/health") << QByteArray() << 200 << json
        << QByteArray(R"({"ok":true,"server":"local-lan"})");
    // A wrong code is not refused here. It gets the same short answer as no code, and only the
    // right one adds the stream id and the viewer count.
    QTest::newRow("health with a wrong code")
        << QByteArray("GET") << QByteArray("/api/health?code=nope") << QByteArray() << 200 << json
        << QByteArray(R"({"ok":true,"server":"local-lan"})");
    QTest::newRow("health with the code, any method")
        << QByteArray("DELETE") << QByteArray("/api/health?code={code}") << QByteArray() << 200 << json
        << QByteArray(R"({"ok":true,"server":"local-lan","streamId":"s-1","viewers":0})");
    QTest::newRow("still frame without code")
        << QByteArray("GET") << QByteArray("/api/fallback-frame") << QByteArray() << 403 << json
        << QByteArray(R"({"ok":false,"error":"forbidden"})");
    QTest::newRow("still frame before any frame")
        << QByteArray("GET") << QByteArray("/api/fallback-frame?code={code}") << QByteArray() << 204 << QByteArray()
        << QByteArray();
    QTest::newRow("route of another stream: empty 404")
        << QByteArray("GET") << QByteArray("/api/streams/other/route?code={code}") << QByteArray() << 404
        << QByteArray() << QByteArray();
    // A wrong code on the right stream gets a JSON error, while the path of another stream ends in
    // the same empty 404 as an unknown path.
    QTest::newRow("route with a wrong code")
        << QByteArray("GET") << QByteArray("/api/streams/s-1/route?code=nope") << QByteArray() << 404 << json
        << QByteArray(R"({"ok":false,"error":"stream not found"})");
    // The body is compared byte for byte, so the order of the keys counts too.
    QTest::newRow("route with the code")
        << QByteArray("POST") << QByteArray("/api/streams/s-1/route?code={code}") << QByteArray() << 200 << json
        << QByteArray(R"({"ok":true,"route":{"streamId":"s-1","serverHttp":"{http}","serverWs":"{ws}",)"
                      R"("metadata":{"babyName":"Mia","childId":"k-1","childName":"Mia","localNetwork":true}}})");
    // The slash before the query adds an empty fifth segment after api, streams, s-1 and route, so
    // the path no longer matches the route.
    QTest::newRow("route path with a fifth segment")
        << QByteArray("GET") << QByteArray("/api/streams/s-1/route/?code={code}") << QByteArray() << 404
        << QByteArray() << QByteArray();
    QTest::newRow("events without code")
        << QByteArray("GET") << QByteArray("/api/streams/s-1/events") << QByteArray() << 403 << json
        << QByteArray(R"({"ok":false,"error":"forbidden"})");
    QTest::newRow("events of another stream")
        << QByteArray("GET") << QByteArray("/api/streams/s-2/events?code={code}") << QByteArray() << 404
        << QByteArray() << QByteArray();
    // Access is checked before the method: PUT without the code is 403, and the same request with
    // the code is 404.
    QTest::newRow("events, other method, without code")
        << QByteArray("PUT") << QByteArray("/api/streams/s-1/events") << QByteArray() << 403 << json
        << QByteArray(R"({"ok":false,"error":"forbidden"})");
    QTest::newRow("events, other method, with code")
        << QByteArray("PUT") << QByteArray("/api/streams/s-1/events?code={code}") << QByteArray() << 404
        << QByteArray() << QByteArray();
    QTest::newRow("events post without code")
        << QByteArray("POST") << QByteArray("/api/streams/s-1/events") << QByteArray(R"({"type":"x"})") << 403
        << json << QByteArray(R"({"ok":false,"error":"forbidden"})");
    QTest::newRow("events post")
        << QByteArray("POST") << QByteArray("/api/streams/s-1/events?code={code}")
        << QByteArray(R"({"type":"monitor_command","data":{"command":"white_noise"}})") << 200 << json
        << QByteArray(R"({"ok":true})");
    QTest::newRow("root page") << QByteArray("GET") << QByteArray("/") << QByteArray() << 200 << html << page;
    QTest::newRow("root page ignores a query, any method")
        << QByteArray("POST") << QByteArray("/?code=x") << QByteArray() << 200 << html << page;
    // The refusal is an HTML page here, where the api paths answer with JSON.
    QTest::newRow("watch without code")
        << QByteArray("GET") << QByteArray("/watch/s-1") << QByteArray() << 403 << html
        << QByteArray("<h1>Invalid Velmora link</h1>");
    QTest::newRow("watch with the code")
        << QByteArray("GET") << QByteArray("/watch/s-1?code={code}") << QByteArray() << 200 << html << page;
    QTest::newRow("watch of another stream")
        << QByteArray("GET") << QByteArray("/watch/s-2?code={code}") << QByteArray() << 404 << QByteArray()
        << QByteArray();
    QTest::newRow("watch with a third segment")
        << QByteArray("GET") << QByteArray("/watch/s-1/x?code={code}") << QByteArray() << 404 << QByteArray()
        << QByteArray();
    QTest::newRow("watch alone")
        << QByteArray("GET") << QByteArray("/watch") << QByteArray() << 404 << QByteArray() << QByteArray();
    QTest::newRow("/ws without an upgrade")
        << QByteArray("GET") << QByteArray("/ws") << QByteArray() << 404 << QByteArray() << QByteArray();
    QTest::newRow("unknown path")
        << QByteArray("GET") << QByteArray("/api/streams") << QByteArray() << 404 << QByteArray() << QByteArray();
}

void TestLocalLanStreamServer::routesAnswerExactly()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, answer);

    // info() has a value only while the server runs, which init has seen to. Target and answer are
    // expanded from the same info, so both name the same running server.
    const RawHttpClient::Response response = _lan->get(expand(target, *_lan->server.info()), method, body);
    // Checked first, so that a connection without an answer is reported as that and not as a wrong
    // status.
    QVERIFY(response.received);
    QCOMPARE(response.status, status);
    // Nothing but the content type and the length: no cross-origin or caching headers.
    const QList<QByteArray> expectedNames = contentType.isEmpty()
        ? QList<QByteArray> { "content-length" }
        : QList<QByteArray> { "content-type", "content-length" };
    QCOMPARE(response.headerNames(), expectedNames);
    // A header that was not sent reads as an empty value, which matches the empty contentType of
    // the bodiless answers.
    QCOMPARE(response.header("content-type"), contentType);
    QCOMPARE(response.body, expand(answer, *_lan->server.info()));
}

void TestLocalLanStreamServer::pairingAnswerNeverCarriesTheCodeWithoutAccess_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<bool>("access");
    QTest::newRow("no code") << QByteArray() << false;
    QTest::newRow("wrong code") << QByteArray("?code=c0de-2") << false;
    // The parameter is present but has no value. That must count as a wrong code, not as access.
    QTest::newRow("empty code") << QByteArray("?code=") << false;
    QTest::newRow("the code") << QByteArray("?code=") + code() << true;
}

void TestLocalLanStreamServer::pairingAnswerNeverCarriesTheCodeWithoutAccess()
{
    QFETCH(QByteArray, query);
    QFETCH(bool, access);
    const LocalLanServerInfo info = *_lan->server.info();

    const RawHttpClient::Response response = _lan->get("/api/pairing" + query);
    QCOMPARE(response.status, 200);
    QCOMPARE(response.header("content-type"), QByteArray("application/json; charset=utf-8"));
    const Json answer = parseJsonObject(response.body);
    // Both sides are compared as dumped text and Json keeps the order of insertion, so the fields
    // must be added here in the order in which the server sends them.
    Json expected = Json::object();
    expected["ok"] = true;
    expected["type"] = "tavrin_stream";
    expected["streamId"] = "s-1";
    expected["serverHttp"] = toStdString(info.serverHttp());
    expected["serverWs"] = toStdString(info.serverWs());
    // These fields sit between serverWs and childId in the answer, so this branch cannot move to
    // the end.
    if (access) {
        expected["code"] = code().toStdString();
        expected["web"] = toStdString(info.webUrl());
    } else {
        expected["requiresPairingCode"] = true;
    }
    expected["childId"] = "k-1";
    expected["childName"] = "Mia";
    // The web address contains the code, which is why an answer without access has to leave out
    // web as well as code.
    QCOMPARE(info.webUrl(), info.serverHttp() + QStringLiteral("/watch/s-1?code=") + QString::fromLatin1(code()));

    // The payload is itself JSON text made of the other fields, so it is taken out here and
    // compared separately below.
    Json withoutPayload = answer;
    withoutPayload.erase("payload");
    QCOMPARE(dumpJson(withoutPayload), dumpJson(expected));
    // back() is the value of the last key, so this checks that payload comes last in the answer.
    QCOMPARE(QString::fromStdString(answer.back().get<std::string>()), QString::fromStdString(answer["payload"]));

    // The payload repeats the answer's fields in the same order, except for ok and for the payload
    // itself.
    expected.erase("ok");
    QCOMPARE(toQString(answer["payload"].get<std::string>()), dumpJson(expected));
    // Searches the raw body, so the code would be found in whichever field it turned up, including
    // the text inside the payload.
    QCOMPARE(response.body.contains(code()), access);
}

void TestLocalLanStreamServer::stillFrameFollowsTheAfterParameter_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<int>("status");

    QTest::newRow("no after") << QByteArray() << 200;
    // The frame set by the test has the time 1700000000123. One less means the viewer has an older
    // frame and gets this one; the equal value in the next row means it already has it, so the
    // answer is 204.
    QTest::newRow("after one earlier") << QByteArray("&after=1700000000122") << 200;
    QTest::newRow("after equal to the frame time") << QByteArray("&after=1700000000123") << 204;
    QTest::newRow("after later") << QByteArray("&after=1800000000000") << 204;
    QTest::newRow("after abc counts as absent") << QByteArray("&after=abc") << 200;
    // Read as a number this would be later than the frame and give 204. The expected 200 shows
    // that a value which is not a whole number is ignored.
    QTest::newRow("after with a fraction counts as absent") << QByteArray("&after=1800000000000.5") << 200;
    QTest::newRow("empty after counts as absent") << QByteArray("&after=") << 200;
    // -1 is smaller than the frame's time, so the frame is sent.
    QTest::newRow("negative after") << QByteArray("&after=-1") << 200;
}

void TestLocalLanStreamServer::stillFrameFollowsTheAfterParameter()
{
    QFETCH(QByteArray, query);
    QFETCH(int, status);
    // The high byte, the line breaks and the 5000 bytes that follow would show if the server
    // treated the image as text or cut it short.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, 'x');
    // The second call replaces this frame, so neither its bytes nor its time 1 may appear in the
    // answer.
    _lan->server.setFallbackFrame(QByteArray("old"), 1);
    _lan->server.setFallbackFrame(png, 1'700'000'000'123);

    const RawHttpClient::Response response = _lan->get("/api/fallback-frame?code=" + code() + query);
    QCOMPARE(response.status, status);
    if (status == 204) {
        QVERIFY(response.body.isEmpty());
        // A 204 still carries a length, but no type, caching or time header.
        QCOMPARE(response.headerNames(), QList<QByteArray> { "content-length" });
        return;
    }
    QCOMPARE(response.body, png);
    QCOMPARE(response.headerNames(),
             (QList<QByteArray> { "content-type", "cache-control", "x-tavrin-stream-time", "content-length" }));
    QCOMPARE(response.header("content-type"), QByteArray("image/png"));
    QCOMPARE(response.header("cache-control"), QByteArray("no-store"));
    // A viewer can send this value back as after and gets 204 until a frame with a later time is
    // set.
    QCOMPARE(response.header("x-tavrin-stream-time"), QByteArray("1700000000123"));
}

void TestLocalLanStreamServer::failingRequestAnswers500()
{
    // No JSON at all, JSON that is not an object (an array and a string), an empty body and broken
    // UTF-8. The empty body is a failure like the others and does not count as an empty object.
    const QList<QByteArray> bodies { "not json", "[1,2]", "\"text\"", "", invalidUtf8Body() };
    for (const QByteArray &body : bodies) {
        // Events posts are rate limited, so each body gets its own window and a 429 cannot take
        // the place of the 500.
        _lan->nextWindow();
        const RawHttpClient::Response response = _lan->get("/api/streams/s-1/events?code=" + code(), "POST", body);
        QCOMPARE(response.status, 500);
        QCOMPARE(response.header("content-type"), QByteArray("application/json; charset=utf-8"));
        const Json answer = parseJsonObject(response.body);
        // The answer holds exactly ok and error. The error text is free, as long as it is not
        // empty.
        QCOMPARE(answer.size(), std::size_t(2));
        QCOMPARE(answer["ok"], Json(false));
        QVERIFY(!answer["error"].get<std::string>().empty());
    }
    // None of them reached the log, and the server still answers.
    QCOMPARE(_lan->server.activityLog().entries().size(), std::size_t(1));
    QCOMPARE(_lan->get("/api/health").status, 200);
}

void TestLocalLanStreamServer::activityLogKeepsTheNewest200WithRisingIds()
{
    // Entry 1 is "local_lan_started"; the viewers' posts follow, with the type and data rules of the route.
    const QList<QByteArray> firstPosts { R"({"data":{"a":1}})", R"({"type":null})", R"({"type":7,"data":[1]})",
                                         R"({"type":"note","data":null})" };
    // These four posts and the GET after them make five limited requests, which fit in the first
    // window.
    for (const QByteArray &body : firstPosts) {
        QCOMPARE(_lan->get("/api/streams/s-1/events?code=" + code(), "POST", body).status, 200);
    }
    const Json first = parseJsonObject(_lan->get("/api/streams/s-1/events?code=" + code()).body);
    // A reference into first, which therefore has to stay alive and unchanged while entries is in
    // use.
    const Json &entries = first["events"];
    QCOMPARE(entries.size(), std::size_t(5));
    QCOMPARE(entries[4]["type"], Json("local_lan_started"));
    QCOMPARE(dumpJson(entries[4]["data"]),
             dumpJson(Json { { "httpUrl", toStdString(_lan->server.info()->serverHttp()) },
                             { "wsUrl", toStdString(_lan->server.info()->serverWs()) } }));
    // Newest first, so the posts appear in reverse. The number 7 becomes the text "7", a null type
    // and a missing type both become "event", and null or missing data becomes {}, while the array
    // [1] is kept as it is.
    const QStringList types { "note", "7", "event", "event", "local_lan_started" };
    const QStringList data { "{}", "[1]", "{}", R"({"a":1})" };
    for (int i = 0; i < 5; ++i) {
        const Json &entry = entries[i];
        QStringList keys;
        for (const auto &item : entry.items())
            keys.append(QString::fromStdString(item.key()));
        QCOMPARE(keys, (QStringList { "id", "streamId", "type", "data", "createdAt" }));
        // Index 0 is the newest entry with id 5, index 4 the start entry with id 1.
        QCOMPARE(entry["id"], Json(5 - i));
        QCOMPARE(entry["streamId"], Json("s-1"));
        QCOMPARE(toQString(entry["type"].get<std::string>()), types[i]);
        // The data of the start entry holds the server's addresses and was compared above.
        if (i < 4)
            QCOMPARE(dumpJson(entry["data"]), data[i]);
        const std::optional<Timestamp> createdAt = Timestamp::parse(toQString(entry["createdAt"].get<std::string>()));
        // The time must be readable and must be local, not marked as UTC.
        QVERIFY(createdAt && !createdAt->isUtc());
    }

    // Up to 205 entries: the oldest five go, ids keep rising, and GET answers the newest 100, newest first.
    for (int i = 6; i <= 205; ++i) {
        // i is the id the next post will get. A new window opens before ids 8, 16 and so on up to
        // 200, so none takes more than eight requests. The first window holds the five requests
        // from above plus ids 6 and 7, seven in all.
        if (i % 8 == 0)
            _lan->nextWindow();
        QCOMPARE(_lan->get("/api/streams/s-1/events?code=" + code(), "POST", R"({"type":"tick"})").status, 200);
    }
    _lan->nextWindow();
    // The log itself runs from oldest to newest, the opposite of the route's answer. Of ids 1 to
    // 205 the first five are gone, which leaves 6 at the front and 205 at the back.
    const std::deque<Json> &log = _lan->server.activityLog().entries();
    QCOMPARE(log.size(), std::size_t(200));
    QCOMPARE(log.front()["id"], Json(6));
    QCOMPARE(log.back()["id"], Json(205));
    const Json newest = parseJsonObject(_lan->get("/api/streams/s-1/events?code=" + code()).body)["events"];
    // Only half of the stored entries are sent: 205 down to 106 is 100 entries.
    QCOMPARE(newest.size(), std::size_t(100));
    QCOMPARE(newest.front()["id"], Json(205));
    QCOMPARE(newest.back()["id"], Json(106));
}

void TestLocalLanStreamServer::ninthLimitedRequestInAWindowIsRefused_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("pairing") << QByteArray("GET /api/pairing HTTP/1.1\r\nHost: x\r\n\r\n");
    QTest::newRow("route") << QByteArray("GET /api/streams/s-1/route?code=c0de-1 HTTP/1.1\r\nHost: x\r\n\r\n");
    // Refused requests count as well. Without the code this row and the watch row get eight 403
    // answers before the first 429.
    QTest::newRow("events") << QByteArray("GET /api/streams/s-1/events HTTP/1.1\r\nHost: x\r\n\r\n");
    QTest::newRow("watch") << QByteArray("GET /watch/s-1 HTTP/1.1\r\nHost: x\r\n\r\n");
    QTest::newRow("/ws upgrade") << RawHttpClient::upgradeRequest("/ws");
}

void TestLocalLanStreamServer::ninthLimitedRequestInAWindowIsRefused()
{
    QFETCH(QByteArray, request);
    const qint64 windowStart = _lan->now;
    for (int i = 1; i <= 8; ++i) {
        _lan->now = windowStart + (i - 1) * 100; // still in the window the first request opened
        const RawHttpClient::Response response = RawHttpClient::exchange(_lan->port(), request);
        // The rows differ in their normal answer, such as 200 for pairing and 403 for events, so
        // only the 429 is ruled out.
        QVERIFY2(response.received && response.status != 429, qPrintable(QString::number(i)));
    }
    // Both requests come at 999, the last moment of the window. The tenth shows that the refusal
    // lasts and is not spent on the ninth.
    for (int i = 9; i <= 10; ++i) {
        _lan->now = windowStart + 999;
        const RawHttpClient::Response response = RawHttpClient::exchange(_lan->port(), request);
        QCOMPARE(response.status, 429);
        QCOMPARE(response.body, QByteArray(R"({"ok":false,"error":"rate limited"})"));
        QCOMPARE(response.header("content-type"), QByteArray("application/json; charset=utf-8"));
    }
    // For the upgrade row this also means that none of the attempts left a registered viewer.
    QCOMPARE(_lan->server.viewerIds(), QStringList());
    _lan->now = windowStart + 1000; // windowEnd itself opens the next window
    // The eighth request came at 700, only 300 before this one. A window that was prolonged by
    // each request would still be refusing here.
    const RawHttpClient::Response reopened = RawHttpClient::exchange(_lan->port(), request);
    QVERIFY(reopened.received);
    QVERIFY(reopened.status != 429);
}

void TestLocalLanStreamServer::limitedPathsShareOneBucketPerAddress()
{
    // Two requests in each of four rounds make eight, split between two routes. The clock stands
    // still, so they fill one window together.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(_lan->get("/api/pairing").status, 200);
        QCOMPARE(_lan->get("/api/streams/s-1/events?code=" + code()).status, 200);
    }
    // The upgrade itself is counted before it happens, and refused like any other request.
    const RawHttpClient::Response upgrade = RawHttpClient::exchange(_lan->port(), RawHttpClient::upgradeRequest("/ws"));
    QCOMPARE(upgrade.status, 429);
    // Without this header the answer is a plain HTTP refusal and the connection has not switched
    // to a web socket.
    QVERIFY(upgrade.header("upgrade").isEmpty());
    // The right code does not get around a full window.
    QCOMPARE(_lan->get("/watch/s-1?code=" + code()).status, 429);
    // Paths that match no limited route count for nothing.
    QCOMPARE(_lan->get("/api/streams/other/route").status, 404);
}

void TestLocalLanStreamServer::unlimitedRoutesAreNeverRefused()
{
    // Without a frame the still-frame route would answer 204, and the loop below expects 200.
    _lan->server.setFallbackFrame(QByteArray("png"), 5);
    // Fills the window first: i == 8 is the ninth request and the only one refused. The clock is
    // not moved afterwards, so the 60 requests below all arrive while limited routes are being
    // refused.
    for (int i = 0; i < 9; ++i)
        QCOMPARE(_lan->get("/api/pairing").status == 429, i == 8);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(_lan->get("/api/health").status, 200);
        QCOMPARE(_lan->get("/api/fallback-frame?code=" + code()).status, 200);
        QCOMPARE(_lan->get("/").status, 200);
    }
}

void TestLocalLanStreamServer::portInUseFailsWithTheReasonAndStaysStopped()
{
    QTcpServer occupant;
    // Port 0 lets the system choose a free port, which occupant then holds until the test ends.
    QVERIFY(occupant.listen(QHostAddress::AnyIPv4, 0));
    // Started by hand below, because the test needs to pass its own port, code and stream id.
    LanServerFixture other;
    try {
        other.server.start(QStringLiteral("c-2"), Json::object(), occupant.serverPort(), QStringLiteral("s-2"));
        // QFAIL returns from the test, so nothing after the try block runs if start does not
        // throw.
        QFAIL("start succeeded on a port in use");
    } catch (const LocalLanServerError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("already in use")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QString::number(occupant.serverPort())), qPrintable(error.message()));
    }
    QVERIFY(!other.server.isRunning());
    QVERIFY(!other.server.info());
    // A failed start has already taken over the stream id and the code, but it leaves info empty
    // and writes no start entry to the log.
    QCOMPARE(other.server.streamId(), QStringLiteral("s-2"));
    QCOMPARE(other.server.code(), QStringLiteral("c-2"));
    QVERIFY(other.server.activityLog().entries().empty());
    other.server.stop(); // stopping a server that never ran does nothing
}

void TestLocalLanStreamServer::startStopStartOnTheSamePort()
{
    const quint16 port = _lan->port();
    QCOMPARE(_lan->get("/api/health").status, 200);
    _lan->server.stop();
    QVERIFY(!_lan->server.isRunning());
    QVERIFY(!_lan->server.info());
    // By now stop must have released the port, as the start below binds the same one again.
    QVERIFY(RawHttpClient::isRefused(port));
    // A second stop in a row must be harmless.
    _lan->server.stop();

    const LocalLanServerInfo info = _lan->start(port);
    QCOMPARE(info.port(), port);
    // Without a LAN address on the machine hosts() is empty and the host is loopback, so the check
    // holds with or without a network.
    QCOMPARE(info.host(), info.hosts().value(0, QStringLiteral("127.0.0.1")));
    QCOMPARE(RawHttpClient::request(port, "GET", "/api/health").status, 200);
    // start on a running server passes through stop and binds again.
    QCOMPARE(_lan->start(port).port(), port);
    QCOMPARE(RawHttpClient::request(port, "GET", "/api/health").status, 200);
}

void TestLocalLanStreamServer::stateSurvivesARestart()
{
    _lan->server.setFallbackFrame(QByteArray("png"), 42);
    // The ninth request is already refused, so the window is full when the server stops. As the
    // clock does not move, the restarted server is still inside that window.
    for (int i = 0; i < 9; ++i)
        _lan->get("/api/pairing");
    _lan->server.stop();
    _lan->start();
    // The still frame, the log (with a second start entry) and the refused window are all still there.
    QCOMPARE(_lan->get("/api/fallback-frame?code=" + code()).body, QByteArray("png"));
    QCOMPARE(_lan->get("/api/pairing").status, 429);
    const std::deque<Json> &log = _lan->server.activityLog().entries();
    // Two start entries and nothing else, as pairing requests are not logged. The second has id 2,
    // so numbering goes on after a restart.
    QCOMPARE(log.size(), std::size_t(2));
    QCOMPARE(log.back()["id"], Json(2));
    QCOMPARE(log.back()["type"], Json("local_lan_started"));
}

void TestLocalLanStreamServer::oversizedBodyIsCut()
{
    // Ten bytes more than both limits together, so the body is too long even if part of it is read
    // along with the headers.
    const QByteArray big(LanHttpServer::kMaxBodyBytes + LanHttpServer::kMaxHeaderBytes + 10, 'a');
    const RawHttpClient::Response response = RawHttpClient::exchange(
        _lan->port(),
        "POST /api/streams/s-1/events?code=" + code() + " HTTP/1.1\r\nHost: x\r\nContent-Length: "
            + QByteArray::number(big.size()) + "\r\n\r\n" + big);
    QCOMPARE(response.status, 413);
    QVERIFY(response.closed || response.received);
    // Only the start entry is there, so no part of the cut body was taken as an event.
    QCOMPARE(_lan->server.activityLog().entries().size(), std::size_t(1));
    QCOMPARE(_lan->get("/api/health").status, 200);
}

QTEST_GUILESS_MAIN(TestLocalLanStreamServer)
#include "tst_local_lan_stream_server.moc"
