// A camera on the network that answers the viewer's requests with a redirect: to the viewer's own loopback, to
// another host, to a file. The viewer follows none of them; whatever the redirect names is never asked for.
#include <QtTest>

#include "services/server/server_api.h"
#include "support/sample_nursery_picture.h"
#include "viewer_test_fixture.h"

namespace {

/// A host that would answer anything the viewer asks: a picture for a still-frame poll, a log for the activity, a
/// route for a lookup. It must never be asked.
class WillingHost
{
public:
    explicit WillingHost(const QHostAddress &address)
    {
        QVERIFY(server.start(address));
        server.setHandler([](const QHttpServerRequest &request) {
            const QString path = request.url().path();
            if (path == QLatin1String("/api/fallback-frame"))
                return QHttpServerResponse(QByteArray("image/png"), sampleNurseryPicture());
            if (path.endsWith(QLatin1String("/route")))
                return QHttpServerResponse("application/json",
                    QByteArray(R"({"ok":true,"route":{"streamId":"stream-1","serverHttp":"http://10.1.1.1:8787",)"
                               R"("serverWs":"ws://10.1.1.1:8787/ws"}})"));
            return QHttpServerResponse("application/json",
                QByteArray(R"({"ok":true,"events":[{"type":"monitor_command","data":{"command":"redirected"},)"
                           R"("createdAt":"2026-12-16T10:00:00.000"}]})"));
        });
    }
    LoopbackHttpServer server;
};

/// The camera: every request answered with `status` and a Location of `target` and the same path and query.
void redirectEverything(LoopbackHttpServer &camera, int status, const QString &target)
{
    camera.setHandler([status, target](const QHttpServerRequest &request) {
        QHttpServerResponse response { QHttpServerResponse::StatusCode(status) };
        const QString query = request.url().query(QUrl::FullyEncoded);
        const QString location = target + request.url().path() + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
        response.setHeader("Location", location.toUtf8());
        return response;
    });
}

int requestsTo(const LoopbackHttpServer &server, const QString &path)
{
    int count = 0;
    for (const LoopbackHttpServer::Request &request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

/// The error a request ended with; none when it succeeded (or never ended).
template <typename T> std::optional<QString> failureOf(QFuture<T> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, kTestWaitBackstopMs)) {
        qWarning() << "the request never settled";
        return std::nullopt;
    }
    try {
        future.waitForFinished();
    } catch (const ServerApiError &error) {
        return error.message();
    }
    return std::nullopt;
}

} // namespace

class TestViewerCameraRedirects : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void redirectsAreRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target"); // "loopback", "other host" or a URL of its own
        for (const int status : { 301, 302, 307 }) {
            for (const char *target : { "loopback", "other host", "file:///etc/hostname" })
                QTest::addRow("%d to %s", status, target) << status << QString::fromLatin1(target);
        }
    }

    /// The viewer screen on a LAN camera that redirects: its activity fetch and its still-frame polls all meet the
    /// redirect, nothing reaches the place it names, and the screen shows nothing from there.
    void redirectsAreRefused()
    {
        QFETCH(int, status);
        QFETCH(QString, target);
        WillingHost ownLoopback(QHostAddress::LocalHost);
        WillingHost otherHost(QHostAddress(QStringLiteral("127.0.0.2")));
        QString location = target;
        if (target == QLatin1String("loopback"))
            location = ownLoopback.server.httpUrl().toString(QUrl::StripTrailingSlash);
        else if (target == QLatin1String("other host"))
            location = otherHost.server.httpUrl().toString(QUrl::StripTrailingSlash);
        LoopbackHttpServer camera;
        QVERIFY(camera.start());
        redirectEverything(camera, status, location);

        ViewerInstallation viewer;
        TestCarrier carrier;
        const StreamHistoryItem item = viewer.save({ .name = "Nursery", .streamId = "stream-1", .code = "123456",
            .serverWs = carrier.wsUrl(), .serverHttp = camera.httpUrl().toString(), .connectionMethod = "local" });
        auto state = viewer.open(item);
        ViewerScreenState::Timing timing = ViewerInstallation::fastViewerTiming();
        timing.stillFrames.intervalMs = 50;
        state->setTiming(timing);
        QSignalSpy finished(state.get(), &ViewerScreenState::connectFinished);
        state->initState();
        state->handleFirstFrame();
        QVERIFY(finished.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(carrier.connected());
        carrier.say(Json { { "type", "registered" } });
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(camera, QStringLiteral("/api/fallback-frame")) >= 3, kTestWaitBackstopMs);
        QVERIFY(requestsTo(camera, QStringLiteral("/api/streams/stream-1/events")) >= 1);
        QCOMPARE(ownLoopback.server.requests().size(), 0);
        QCOMPARE(otherHost.server.requests().size(), 0);
        // The same requests the camera took, directly through the stream server's client: refused as errors.
        const ServerApi api(camera.httpUrl().toString(QUrl::StripTrailingSlash));
        const std::optional<QString> activity = failureOf(api.activity(item.code(), item.streamId()));
        QVERIFY2(activity && activity->contains(QString::number(status)), qPrintable(activity.value_or("no error")));
        QVERIFY(failureOf(api.streamRoute(Json::object(), item.code(), item.streamId())));

        QCOMPARE(ownLoopback.server.requests().size(), 0);
        QCOMPARE(otherHost.server.requests().size(), 0);
        QVERIFY(!state->_fallbackFrame);
        QVERIFY(state->activityEvents().isEmpty());
        QVERIFY(state->isOpen());
        state->dispose();
    }
};

QTEST_MAIN(TestViewerCameraRedirects)
#include "tst_viewer_camera_redirects.moc"
