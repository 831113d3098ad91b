/*
 * Drives a poller that fetches still pictures over HTTP, and checks two value types that need no
 * network. The network tests share one path: start a host, build the poller on its address,
 * shorten its timing before start(), attach a PollLog, then wait until a count of requests,
 * connections or frames has grown. LoopbackHttpServer gives complete answers and keeps the
 * requests, so the query of each poll can be read back. HandMadeHttpHost holds, floods or trickles
 * an answer and counts connections and bytes, which shows how a poll ends when the host does not
 * end it. The remaining tests are tables that call pollUrl(), PushedStillFrame::read() and
 * StillFrameRule directly.
 */
#include <QElapsedTimer>
#include <QtTest>

#include "features/viewer/picture/fallback_frame_poller.h"
#include "features/viewer/picture/still_frame.h"
#include "support/hand_made_http_host.h"
#include "support/loopback_http_server.h"

namespace {

// The limits keep their order while the tests stay short: a head limit of 300 ms spans five
// intervals of 60 ms, and the deadline of 1200 ms spans twenty. A held poll therefore sees several
// ticks pass, which the tests for one open poll at a time rely on.
FallbackFramePoller::Timing fastPolls()
{
    FallbackFramePoller::Timing timing;
    timing.intervalMs = 60;
    timing.connectMs = 1000;
    timing.headMs = 300;
    timing.deadlineMs = 1200;
    return timing;
}

struct Poll
{
    QByteArray png;
    // Empty when the answer carried no stream time, which is different from a time of 0.
    std::optional<qint64> streamTime;
};

/// Every frame a poller reports.
struct PollLog
{
    // The connected lambda keeps this pointer, so a log must stay where it was built. It records
    // only what is polled after its construction.
    explicit PollLog(FallbackFramePoller &poller)
    {
        QObject::connect(&poller, &FallbackFramePoller::framePolled,
            [this](const QByteArray &png, std::optional<qint64> time) { polls.append({ png, time }); });
    }
    QList<Poll> polls;
};

} // namespace

// Lets addColumn and QFETCH carry the rule in a QVariant.
Q_DECLARE_METATYPE(StillFrameRule)

/// The still-frame poller against test hosts on loopback, the pushed frame's reading and the display rule.
class TestFallbackFramePoller : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The code holds a space in each row, so the test also shows how a character that is not
    // allowed in a URL travels.
    void pollUrlReplacesPathAndQuery_data()
    {
        QTest::addColumn<QString>("serverHttp");
        QTest::addColumn<std::optional<qint64>>("after");
        QTest::addColumn<QString>("url");
        QTest::newRow("first poll") << "http://192.168.1.20:8787" << std::optional<qint64>()
                                    << "http://192.168.1.20:8787/api/fallback-frame?code=12 34";
        // The trailing slash of the base must not give a double slash before "api".
        QTest::newRow("after a frame") << "http://192.168.1.20:8787/" << std::optional<qint64>(1700000000000)
                                       << "http://192.168.1.20:8787/api/fallback-frame?code=12 34&after=1700000000000";
        // Only scheme, host and port of the base survive; the old "code=old" must not stand beside
        // the new one.
        QTest::newRow("path, query and fragment go") << "http://cam.local:80/x/y?code=old&z=1#top"
                                                     << std::optional<qint64>(5)
                                                     << "http://cam.local:80/api/fallback-frame?code=12 34&after=5";
        // A text without a host gives an empty URL, which toString() turns into an empty string.
        QTest::newRow("no host") << "not a url" << std::optional<qint64>() << "";
    }
    void pollUrlReplacesPathAndQuery()
    {
        QFETCH(QString, serverHttp);
        QFETCH(std::optional<qint64>, after);
        QFETCH(QString, url);
        const QUrl built = FallbackFramePoller::pollUrl(serverHttp, "12 34", after);
        // PrettyDecoded shows %20 as a space, so the rows stay readable, but it cannot prove the
        // encoding; the encoded form is checked separately.
        QCOMPARE(built.toString(QUrl::PrettyDecoded), url);
        // The code travels encoded.
        if (!url.isEmpty())
            QVERIFY(built.toEncoded().contains("code=12%2034"));
    }

    /// The first poll has no "after"; each answer with a stream time moves it; one without keeps it.
    void afterFollowsThePolledStreamTime()
    {
        LoopbackHttpServer server;
        QVERIFY(server.start());
        int answered = 0;
        server.setHandler([&](const QHttpServerRequest &) {
            ++answered;
            QHttpServerResponse response(QByteArray("png-") + QByteArray::number(answered), QHttpServerResponse::StatusCode::Ok);
            // Only the first answer has a time. The second request then shows that it was taken
            // up, and the third that an answer without one does not clear it.
            if (answered == 1)
                response.setHeader("x-tavrin-stream-time", "1700000000000");
            return response;
        });
        FallbackFramePoller poller(server.httpUrl().toString(), "123456");
        poller.setTiming(fastPolls());
        PollLog log(poller);
        poller.start();
        // Three frames mean at least three recorded requests, so first(), at(1) and at(2) below
        // are in range.
        QTRY_VERIFY(log.polls.size() >= 3);
        poller.stop();
        const QList<LoopbackHttpServer::Request> &requests = server.requests();
        QCOMPARE(requests.first().path, "/api/fallback-frame");
        QCOMPARE(requests.first().query.toString(), "code=123456");
        QCOMPARE(requests.at(1).query.toString(), "code=123456&after=1700000000000");
        QCOMPARE(requests.at(2).query.toString(), "code=123456&after=1700000000000");
        QCOMPARE(log.polls.at(0).png, "png-1");
        QCOMPARE(log.polls.at(0).streamTime, std::optional<qint64>(1700000000000));
        QCOMPARE(log.polls.at(1).streamTime, std::nullopt);
        QCOMPARE(poller.afterMillis(), std::optional<qint64>(1700000000000));
    }

    // The 500 row has a body that would pass as a picture in the other tests, so there the status
    // alone must refuse it.
    void answersWithoutAFrameChangeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("204") << 204 << QByteArray();
        QTest::newRow("403") << 403 << QByteArray("forbidden");
        QTest::newRow("empty 200") << 200 << QByteArray();
        QTest::newRow("500") << 500 << QByteArray("png");
    }
    void answersWithoutAFrameChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoopbackHttpServer server;
        QVERIFY(server.start());
        server.setHandler([&](const QHttpServerRequest &) {
            QHttpServerResponse response(body, QHttpServerResponse::StatusCode(status));
            // Each answer offers a stream time. Were it read before the frame is accepted, the
            // next request would carry "after=42".
            response.setHeader("x-tavrin-stream-time", "42");
            return response;
        });
        FallbackFramePoller poller(server.httpUrl().toString(), "123456");
        poller.setTiming(fastPolls());
        PollLog log(poller);
        poller.start();
        // Polling goes on, and no answer gives a frame or an "after".
        QTRY_VERIFY(server.requests().size() >= 3);
        QVERIFY(log.polls.isEmpty());
        QCOMPARE(poller.afterMillis(), std::nullopt);
        for (const LoopbackHttpServer::Request &request : server.requests())
            QVERIFY(!request.query.hasQueryItem("after"));
    }

    /// A host that never answers holds one poll at a time until its head limit; then the next tick polls.
    void slowHostNeverHasTwoPollsOpen()
    {
        HandMadeHttpHost host;
        FallbackFramePoller poller(host.url(), "123456");
        poller.setTiming(fastPolls());
        poller.start();
        // Three connections mean that two polls have already been given up. About five ticks pass
        // during each of them, and none may open a second connection.
        QTRY_VERIFY(host.connections() >= 3);
        QCOMPARE(host.mostOpenAtOnce(), 1);
        // The host comes back: its frame is taken.
        PollLog log(poller);
        // The frame is set before the mode, so the first answer in Frame mode already has its
        // content.
        host.setFrame("png", 77);
        host.setMode(HandMadeHttpHost::Mode::Frame);
        QTRY_VERIFY(!log.polls.isEmpty());
        QCOMPARE(log.polls.first().png, "png");
        QCOMPARE(host.mostOpenAtOnce(), 1);
    }

    /// A body of 100 MiB, or one without end, ends its poll within the deadline; the next poll takes a frame.
    void floodOrTrickleEndsThePoll_data()
    {
        QTest::addColumn<HandMadeHttpHost::Mode>("mode");
        QTest::newRow("100 MiB") << HandMadeHttpHost::Mode::Flood;
        QTest::newRow("endless flood") << HandMadeHttpHost::Mode::EndlessFlood;
        QTest::newRow("trickle") << HandMadeHttpHost::Mode::Trickle;
    }
    void floodOrTrickleEndsThePoll()
    {
        QFETCH(HandMadeHttpHost::Mode, mode);
        HandMadeHttpHost host;
        host.setMode(mode);
        FallbackFramePoller poller(host.url(), "123456");
        // Kept in a local because the time check below is worked out from deadlineMs: 3 * 1200
        // gives 3600 ms.
        FallbackFramePoller::Timing timing = fastPolls();
        poller.setTiming(timing);
        PollLog log(poller);
        QElapsedTimer clock;
        clock.start();
        poller.start();
        // With one poll open at a time, a second connection proves that the first poll is over.
        QTRY_VERIFY(host.connections() >= 2);
        // The first poll ended by its cap or its deadline (with slack for a loaded machine), not the host.
        QVERIFY2(clock.elapsed() < 3 * timing.deadlineMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(log.polls.isEmpty());
        QCOMPARE(host.mostOpenAtOnce(), 1);
        // The host got less than the flood size out to any one connection, so the poller did not
        // take in the whole body before it let go.
        QVERIFY(host.mostWrittenToOne() < HandMadeHttpHost::kFloodBytes);
        host.setFrame("png", 78);
        host.setMode(HandMadeHttpHost::Mode::Frame);
        QTRY_VERIFY(!log.polls.isEmpty());
        QCOMPARE(log.polls.first().streamTime, std::optional<qint64>(78));
    }

    // An empty png column stands for a message that must give no frame at all.
    void pushedFrame_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<std::optional<qint64>>("time");
        const QString image = QString::fromLatin1(QByteArray("\x89PNG-bytes").toBase64());
        QTest::newRow("frame with time") << QStringLiteral(R"({"image":"%1","streamTimeMillis":1700000000000})").arg(image)
                                         << QByteArray("\x89PNG-bytes") << std::optional<qint64>(1700000000000);
        // A fractional time is rounded, not cut: 10.6 gives 11, where cutting would give 10.
        QTest::newRow("time rounded") << QStringLiteral(R"({"image":"%1","streamTimeMillis":10.6})").arg(image)
                                      << QByteArray("\x89PNG-bytes") << std::optional<qint64>(11);
        // A time written as text is dropped and not converted, yet the picture is still taken.
        QTest::newRow("time not a number") << QStringLiteral(R"({"image":"%1","streamTimeMillis":"5"})").arg(image)
                                           << QByteArray("\x89PNG-bytes") << std::optional<qint64>();
        QTest::newRow("not Base64") << R"({"image":"@@not base64@@"})" << QByteArray() << std::optional<qint64>();
        QTest::newRow("empty") << R"({"image":""})" << QByteArray() << std::optional<qint64>();
        QTest::newRow("missing") << R"({"streamTimeMillis":1})" << QByteArray() << std::optional<qint64>();
        QTest::newRow("not a text") << R"({"image":42})" << QByteArray() << std::optional<qint64>();
    }
    void pushedFrame()
    {
        QFETCH(QString, message);
        QFETCH(QByteArray, png);
        QFETCH(std::optional<qint64>, time);
        const std::optional<PushedStillFrame> frame = PushedStillFrame::read(Json::parse(message.toStdString()));
        // Presence is compared first, so the refused rows end here and the fields are read only
        // from a frame that exists.
        QCOMPARE(frame.has_value(), !png.isEmpty());
        if (frame) {
            QCOMPARE(frame->png, png);
            QCOMPARE(frame->streamTimeMillis, time);
        }
    }

    // Without a video the rows expect the rule's own first text as label. Over a video the frame
    // comes back only when that text is "Connecting" or "Failed" in the local rows, or when the
    // last text is "Failed"; the label is then "Live preview".
    void displayRule_data()
    {
        QTest::addColumn<StillFrameRule>("rule");
        QTest::addColumn<QString>("label"); // empty: the video (or nothing) is shown
        QTest::newRow("no frame") << StillFrameRule { false, false, true, "Live preview", "Live" } << "";
        QTest::newRow("no video, pushed") << StillFrameRule { true, false, false, "Live", "Live" } << "Live";
        QTest::newRow("no video, polled") << StillFrameRule { true, false, true, "Live preview", "Live" } << "Live preview";
        // The text "Live preview" alone must not put the still frame over a running video.
        QTest::newRow("cloud video, preview label") << StillFrameRule { true, true, false, "Live preview", "Live" } << "";
        QTest::newRow("local video, good") << StillFrameRule { true, true, true, "Good", "Live" } << "";
        QTest::newRow("local video, connecting") << StillFrameRule { true, true, true, "Connecting", "Live" }
                                                 << "Live preview";
        QTest::newRow("local video, failed") << StillFrameRule { true, true, true, "Failed", "Live" } << "Live preview";
        QTest::newRow("local video, weak") << StillFrameRule { true, true, true, "Weak", "Live" } << "";
        QTest::newRow("failed message") << StillFrameRule { true, true, false, "Good", "Failed" } << "Live preview";
    }
    void displayRule()
    {
        QFETCH(StillFrameRule, rule);
        QFETCH(QString, label);
        // The two answers must agree: a label is there exactly when the still frame is shown.
        QCOMPARE(rule.showsStillFrame(), !label.isEmpty());
        QCOMPARE(rule.label(), label);
    }
};

QTEST_MAIN(TestFallbackFramePoller)
#include "tst_fallback_frame_poller.moc"
