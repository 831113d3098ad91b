/*
 * Drives ServerApi over real loopback connections and checks both directions: the method, path,
 * query and body each operation sends, and how status codes and bodies are turned into results or
 * ServerApiError kinds. A LoopbackHttpServer made afresh for each test row records requests and
 * plays a chosen answer; SilentServer stands in where an answer must never complete. Calls return
 * futures, so a test first spins the event loop with settle() and only then asks failureKind() or
 * result(), which would otherwise block the thread. Expected errors are kept as integers, -1
 * meaning a normal finish.
 */
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include "services/protocol/velmora_protocol.h"
#include "services/server/server_api.h"
#include "support/loopback_http_server.h"
#include "support/refusing_port.h"

using namespace std::chrono_literals;
using Status = QHttpServerResponder::StatusCode;

namespace {

// Runs the event loop until the future finishes or the time is up. Sockets and timers on this
// thread only move while events are processed, so blocking in waitForFinished() here would stall
// the very work waited for.
template <typename T> bool settle(const QFuture<T> &future, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!future.isFinished() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.isFinished();
}

/// The kind of error a finished future holds, or -1 when it finished normally.
template <typename T> int failureKind(QFuture<T> future)
{
    // waitForFinished() rethrows the exception stored in the future. Call this after settle(),
    // since on an unfinished future it blocks; an exception of another type passes through to the
    // test.
    try {
        future.waitForFinished();
        return -1;
    } catch (const ServerApiError &error) {
        return int(error.kind());
    }
}

QHttpServerResponse answer(int status, const QByteArray &body)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), body, Status(status));
}

/// Accepts connections and never answers; optionally trickles the start of an answer, one byte at a time.
class SilentServer : public QTcpServer
{
public:
    explicit SilentServer(bool trickle)
        : _trickle(trickle)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // A socket left untouched here stays open, because it is a child of the server and
            // lives until the server is destroyed.
            while (QTcpSocket *socket = nextPendingConnection()) {
                if (!_trickle)
                    continue;
                // The header is complete and promises 100000 bytes. At one byte every 20 ms the
                // body would take about 2000 seconds, so the answer has visibly begun but can't
                // end within a test.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
                auto *drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                drip->start(20);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    bool _trickle;
};

} // namespace

class TestServerApi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each data row as well as each plain test, so every row starts with an empty
    // request log and no handler left from the row before.
    void init()
    {
        _server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(_server->start());
    }

    void requestShapes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("jsonContent");
        // Taken from the protocol code rather than written out, since the platform in the expected
        // query depends on where the test runs.
        const QString capabilities = VelmoraProtocol::capabilities().join(',');
        const QString device = VelmoraProtocol::deviceInfo().platform;
        QTest::newRow("route lookup: code first, then the listed keys, capabilities joined")
            << "route"
            << "GET"
            << "/api/streams/s-1/route"
            << QStringLiteral("code=c 1&platform=%1&appVersion=1.0.0&appBuildNumber=1&protocolVersion=1"
                              "&minProtocolVersion=1&capabilities=%2")
                   .arg(device, capabilities)
            << QByteArray() << false;
        // Of the metadata given, the null platform and the capabilities that are not a list are
        // left out, while 2 and 1.5 are written as the text "2" and "1.5".
        QTest::newRow("route lookup: only keys with a value, numbers as text, no list no capabilities")
            << "route-sparse"
            << "GET"
            << "/api/streams/s-1/route"
            << "code=c 1&appVersion=2&protocolVersion=1.5" << QByteArray() << false;
        // Bodies are compared byte by byte, so the order of the keys is part of what a row
        // demands: the coordinates come after client.
        QTest::newRow("allocation with both coordinates")
            << "allocate"
            << "POST"
            << "/api/streams/allocate"
            << ""
            << QByteArray(R"({"streamId":"s-1","code":"c 1","region":"eu-west","client":{"deviceName":"Cam"},)"
                          R"("latitude":52.5,"longitude":4.25})")
            << true;
        // A position is only sent whole: the latitude 52.5 is given here but dropped because its
        // partner is missing.
        QTest::newRow("allocation without a longitude sends neither coordinate")
            << "allocate-no-longitude"
            << "POST"
            << "/api/streams/allocate"
            << "" << QByteArray(R"({"streamId":"s-1","code":"c 1","region":"eu-west","client":{"deviceName":"Cam"}})")
            << true;
        QTest::newRow("event post with a code")
            << "log"
            << "POST"
            << "/api/streams/s-1/events"
            << "code=c 1" << QByteArray(R"({"type":"monitor_command","data":{"command":"x"}})") << true;
        QTest::newRow("event post with an empty code has no query")
            << "log-no-code"
            << "POST"
            << "/api/streams/s-1/events"
            << "" << QByteArray(R"({"type":"monitor_command","data":{"command":"x"}})") << true;
        QTest::newRow("activity read") << "activity"
                                       << "GET"
                                       << "/api/streams/s-1/events"
                                       << "code=c 1" << QByteArray() << false;
        QTest::newRow("watch token") << "watch"
                                     << "POST"
                                     << "/api/streams/s-1/watch-token"
                                     << "code=c 1"
                                     << QByteArray(R"({"viewerDeviceId":"watch:7","client":{"target":"watch"}})")
                                     << true;
    }

    void requestShapes()
    {
        QFETCH(QString, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        QFETCH(bool, jsonContent);

        const ServerApi api(_server->httpUrl().toString());
        const Json client = Json { { "deviceName", "Cam" } };
        const QString code = QStringLiteral("c 1");
        // A void future can hold any of the operations. The empty continuation drops the result,
        // and since it is skipped when the call failed, the error still passes on to this future.
        QFuture<void> call;
        if (operation == "route")
            call = api.streamRoute(VelmoraProtocol::routeMetadata("d", "n"), code, "s-1").then([](auto) {});
        else if (operation == "route-sparse")
            call = api.streamRoute(Json { { "appVersion", 2 }, { "platform", nullptr }, { "protocolVersion", 1.5 },
                                       { "capabilities", "not a list" } },
                          code, "s-1")
                       .then([](auto) {});
        else if (operation == "allocate")
            call = api.allocateStream(client, code, 52.5, 4.25, "eu-west", "s-1").then([](auto) {});
        else if (operation == "allocate-no-longitude")
            call = api.allocateStream(client, code, 52.5, std::nullopt, "eu-west", "s-1").then([](auto) {});
        else if (operation == "log")
            call = api.logEvent(code, Json { { "command", "x" } }, "s-1", "monitor_command");
        else if (operation == "log-no-code")
            call = api.logEvent("", Json { { "command", "x" } }, "s-1", "monitor_command");
        else if (operation == "activity")
            call = api.activity(code, "s-1").then([](auto) {});
        else
            call = api.createWatchAccessToken(Json { { "target", "watch" } }, code, "s-1", "watch:7").then([](auto) {});
        QVERIFY(settle(call));
        QCOMPARE(failureKind(call), -1); // the loopback server's 404 is an answer, not an error

        QCOMPARE(_server->requests().size(), 1);
        const LoopbackHttpServer::Request &request = _server->requests().first();
        QCOMPARE(request.method == QHttpServerRequest::Method::Get ? "GET" : "POST", method);
        QCOMPARE(request.path, path);
        // Decoded so that the rows can spell values plainly, such as the blank in c 1; whether
        // special characters are escaped on the way out is left to queryValuesAreEncoded().
        QCOMPARE(request.query.toString(QUrl::FullyDecoded), query);
        QCOMPARE(request.body, body);
        // A request without a body must carry no content type either; a missing header reads as an
        // empty value, equal to the empty array.
        QCOMPARE(request.headers.value("content-type"), jsonContent ? QByteArray("application/json") : QByteArray());
    }

    void queryValuesAreEncoded()
    {
        const ServerApi api(_server->httpUrl().toString());
        // Sent raw, the ampersand would end the value: the server would see a+b for code and a
        // second item c with the value d.
        QFuture<void> call = api.activity(QStringLiteral("a+b&c=d"), "s-1").then([](auto) {});
        QVERIFY(settle(call));
        QCOMPARE(
            _server->requests().first().query.queryItemValue("code", QUrl::FullyDecoded), QStringLiteral("a+b&c=d"));
    }

    void routeAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasRoute");
        QTest::addColumn<int>("error");
        const QByteArray route
            = R"({"ok":true,"route":{"streamId":"s","serverHttp":"h","serverWs":"w","metadata":{}}})";
        QTest::newRow("200 with a route object") << 200 << route << true << -1;
        QTest::newRow("404") << 404 << QByteArray(R"({"ok":false})") << false << -1;
        // The body is not JSON, yet no error is expected: with a status other than 200 the answer
        // counts as no route whatever it holds.
        QTest::newRow("500") << 500 << QByteArray("oops") << false << -1;
        QTest::newRow("201 does not count") << 201 << route << false << -1;
        QTest::newRow("route not an object") << 200 << QByteArray(R"({"route":"x"})") << false << -1;
        QTest::newRow("no route") << 200 << QByteArray(R"({"ok":true})") << false << -1;
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>") << false << int(ServerApiError::Kind::Format);
        QTest::newRow("200 JSON array") << 200 << QByteArray("[1]") << false << int(ServerApiError::Kind::Type);
        // A route that is not an object counts as absent, but once it is an object a field of the
        // wrong type is an error.
        QTest::newRow("route with a mistyped field")
            << 200 << QByteArray(R"({"route":{"serverHttp":5}})") << false << int(ServerApiError::Kind::Type);
    }

    void routeAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasRoute);
        QFETCH(int, error);
        _server->setHandler([&](const QHttpServerRequest &) { return answer(status, body); });
        const ServerApi api(_server->httpUrl().toString());
        // Route lookups and allocations read their answers alike.
        auto lookup = api.streamRoute(Json::object(), "c", "s");
        auto allocation = api.allocateStream(Json::object(), "c", std::nullopt, std::nullopt, "eu", "s");
        QVERIFY(settle(lookup));
        QVERIFY(settle(allocation));
        for (auto future : { lookup, allocation }) {
            QCOMPARE(failureKind(future), error);
            // Calling result() on a failed future would throw the stored error again, so the
            // checks below are for normal finishes.
            if (error >= 0)
                continue;
            QCOMPARE(future.result().has_value(), hasRoute);
            if (hasRoute) {
                QCOMPARE(dumpJson(future.result()->toJson()),
                    QStringLiteral(R"({"streamId":"s","serverHttp":"h","serverWs":"w","metadata":{}})"));
            }
        }
    }

    void activityAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<int>("error");
        QTest::newRow("non-objects skipped, order kept")
            << 200
            << QByteArray(R"({"events":[1,{"type":"x"},"y",{"id":"e2","type":"z","data":{"a":1},)"
                          R"("createdAt":"2026-01-02T03:04:05.000Z"}]})")
            << QStringList { "x", "z" } << -1;
        // An entry of odd fields is read as far as it reads; the entries around it stay.
        QTest::newRow("odd fields read as absent")
            << 200
            << QByteArray(R"({"events":[{"type":"a","data":5,"createdAt":7,"id":{"n":1}},{"type":["x"]},{"type":3},)"
                          R"({"type":null,"data":[1]},{"type":"b","streamId":4}]})")
            << QStringList { "a", "", "3", "", "b" } << -1;
        QTest::newRow("events null") << 200 << QByteArray(R"({"events":null})") << QStringList {} << -1;
        QTest::newRow("events absent") << 200 << QByteArray(R"({"ok":true})") << QStringList {} << -1;
        QTest::newRow("500") << 500 << QByteArray(R"({"events":[{"type":"x"}]})") << QStringList {} << -1;
        QTest::newRow("events not a list")
            << 200 << QByteArray(R"({"events":"x"})") << QStringList {} << int(ServerApiError::Kind::Type);
        QTest::newRow("not JSON") << 200 << QByteArray("{") << QStringList {} << int(ServerApiError::Kind::Format);
        // A server cannot make the app hold an answer of any size: the answer ends where the limit is passed.
        const QByteArray log = R"({"events":[{"type":"x"}]})";
        // Blanks after the closing brace are valid JSON, so they pad the answer to exactly
        // kMaxAnswerBytes without changing its meaning.
        QTest::newRow("as long as the limit")
            << 200 << log + QByteArray(ServerApi::kMaxAnswerBytes - log.size(), ' ') << QStringList { "x" } << -1;
        // Here the padding alone fills the limit, so the answer passes it by the length of log.
        QTest::newRow("longer than the limit") << 200 << log + QByteArray(ServerApi::kMaxAnswerBytes, ' ')
                                              << QStringList {} << int(ServerApiError::Kind::Format);
    }

    void activityAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, types);
        QFETCH(int, error);
        _server->setHandler([&](const QHttpServerRequest &) { return answer(status, body); });
        auto future = ServerApi(_server->httpUrl().toString()).activity("c", "s");
        QVERIFY(settle(future));
        QCOMPARE(failureKind(future), error);
        if (error >= 0)
            return;
        QStringList seen;
        for (const EventLogEntry &entry : future.result())
            seen.append(entry.type());
        QCOMPARE(seen, types);
        // The number of types tells which row is running: two only for the row with e2, five only
        // for the one with odd fields. A new row of either length would be held to these checks
        // too.
        if (types.size() == 2) {
            const EventLogEntry &entry = future.result().at(1);
            QCOMPARE(entry.id(), Json("e2"));
            QCOMPARE(entry.data(), Json({ { "a", 1 } }));
            QCOMPARE(entry.createdAt(), QStringLiteral("2026-01-02T03:04:05.000Z"));
            QVERIFY(future.result().at(0).data().is_object()); // absent data reads as {}
        }
        // Wrong types read like missing fields: data 5 becomes {}, createdAt 7 an empty string and
        // the object id null. streamId 4 in the last entry gives an empty string as well.
        if (types.size() == 5) {
            const EventLogEntry &odd = future.result().at(0);
            QCOMPARE(odd.data(), Json::object());
            QCOMPARE(odd.createdAt(), QString());
            QVERIFY(odd.id().is_null());
            QCOMPARE(future.result().at(4).streamId(), QString());
        }
    }

    void watchTokenAnswers()
    {
        // The handler reads status and body by reference at each request, so changing status
        // further down changes the next answer.
        int status = 200;
        QByteArray body = R"({"token":"t-1","expiresAt":"2026-12-16T00:00:00.000Z","extra":1})";
        _server->setHandler([&](const QHttpServerRequest &) { return answer(status, body); });
        const ServerApi api(_server->httpUrl().toString());
        auto granted = api.createWatchAccessToken(Json::object(), "c", "s", "w");
        QVERIFY(settle(granted));
        // The answer is handed on whole: the unknown key extra and the order of the keys survive.
        QCOMPARE(dumpJson(*granted.result()), QString::fromUtf8(body));

        status = 403;
        auto refused = api.createWatchAccessToken(Json::object(), "c", "s", "w");
        QVERIFY(settle(refused));
        QVERIFY(!refused.result().has_value());
    }

    void eventPostIgnoresTheAnswer()
    {
        _server->setHandler([](const QHttpServerRequest &) { return answer(500, "not json"); });
        auto future = ServerApi(_server->httpUrl().toString()).logEvent("c", Json::object(), "s", "x");
        QVERIFY(settle(future));
        QCOMPARE(failureKind(future), -1);
    }

    void deadline_data()
    {
        QTest::addColumn<bool>("trickle");
        QTest::newRow("never answers") << false;
        // A byte every 20 ms would keep an inactivity timer from firing, so this row shows that
        // the deadline covers the whole exchange.
        QTest::newRow("trickles its answer") << true;
    }

    void deadline()
    {
        QFETCH(bool, trickle);
        // Pins the default, which is too long to wait for; the calls below use 300 ms.
        QCOMPARE(ServerApi::kRequestDeadline, 8000ms);
        SilentServer silent(trickle);
        const ServerApi api(silent.base(), 300ms);
        QElapsedTimer clock;
        clock.start();
        // All five calls start before the first wait, so their deadlines run side by side and the
        // test takes about 300 ms rather than 1.5 s.
        QList<QFuture<void>> calls {
            api.streamRoute(Json::object(), "c", "s").then([](auto) {}),
            api.allocateStream(Json::object(), "c", 1.0, 2.0, "eu", "s").then([](auto) {}),
            api.logEvent("c", Json::object(), "s", "x"),
            api.activity("c", "s").then([](auto) {}),
            api.createWatchAccessToken(Json::object(), "c", "s", "w").then([](auto) {}),
        };
        for (const QFuture<void> &call : calls) {
            // Five seconds is less than the 8 s default, so a call that missed the shorter
            // deadline fails here.
            QVERIFY(settle(call, 5000));
            QCOMPARE(failureKind(call), int(ServerApiError::Kind::Timeout));
        }
        // The clock started before the calls, so ending early would show; 10 ms of slack absorb
        // timer rounding.
        QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
    }

    void unusableAddresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("error");
        QTest::newRow("refused") << _refused.url().toString() << int(ServerApiError::Kind::Transport);
        QTest::newRow("empty") << QString() << int(ServerApiError::Kind::Format);
        QTest::newRow("no scheme") << QStringLiteral("127.0.0.1") << int(ServerApiError::Kind::Format);
        QTest::newRow("not a URL") << QStringLiteral("http://[::1") << int(ServerApiError::Kind::Format);
    }

    void unusableAddresses()
    {
        QFETCH(QString, base);
        QFETCH(int, error);
        const ServerApi api(base, 2000ms);
        // Unusable addresses must surface through the futures: neither the constructor nor the
        // calls may throw, or the list would not be built.
        QList<QFuture<void>> calls {
            api.streamRoute(Json::object(), "c", "s").then([](auto) {}),
            api.logEvent("c", Json::object(), "s", "x"),
            api.activity("", "s").then([](auto) {}),
        };
        for (const QFuture<void> &call : calls) {
            QVERIFY(settle(call));
            QCOMPARE(failureKind(call), error);
        }
    }

private:
    std::unique_ptr<LoopbackHttpServer> _server;
    RefusingPort _refused;
};

QTEST_GUILESS_MAIN(TestServerApi)
#include "tst_server_api.moc"
