/*
 * Runs HttpClient against a loopback host that answers as each case sets it, and checks the
 * response, the kind of error and the time taken. Each request goes through run(), which starts
 * one GET, turns the event loop until one of the two callbacks has settled it, and returns an
 * Outcome with the response or the error. The cases with a host then wait until it counts no open
 * connection, so one left behind fails them.
 */
#include <QElapsedTimer>
#include <QtTest>

#include "platform/future_callbacks.h"
#include "platform/http_client.h"
#include "support/hand_made_http_host.h"

namespace {

// Both optionals stay empty if the exchange does not settle within the backstop, so a case that
// needs either one fails then instead of hanging.
struct Outcome
{
    std::optional<HttpResponse> response;
    std::optional<HttpError::Kind> error;
    QString message;
    qint64 elapsedMs = 0;
};

Outcome run(const HttpClient &client, const QString &url)
{
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    bool settled = false;
    // Declared after the locals that the callbacks capture by reference, so it is destroyed before
    // them. An exchange that settles after the wait gave up then finds its context gone and does
    // not write to dead variables.
    QObject context;
    whenSettled(
        client.get(QUrl(url)), &context,
        [&](const HttpResponse &response) {
            outcome.response = response;
            settled = true;
        },
        [&](const std::exception_ptr &error) {
            try {
                std::rethrow_exception(error);
            } catch (const HttpError &e) {
                outcome.error = e.kind();
                outcome.message = e.message();
            }
            settled = true;
        });
    if (!QTest::qWaitFor([&] { return settled; }, kTestWaitBackstopMs))
        qWarning() << "the exchange never settled";
    outcome.elapsedMs = clock.elapsed();
    return outcome;
}

} // namespace

/// The HTTP client's answer headers, phase limits and body cap against hand-made hosts on loopback.
class TestHttpClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answerCarriesItsHeadersAndClosesItsConnection()
    {
        HandMadeHttpHost host;
        host.setMode(HandMadeHttpHost::Mode::Frame);
        host.setFrame("png-bytes", 1700000000000);
        const Outcome outcome = run(HttpClient(std::chrono::seconds(5)), host.url() + "/api/fallback-frame");
        QVERIFY(outcome.response);
        QCOMPARE(outcome.response->status, 200);
        QCOMPARE(outcome.response->body, "png-bytes");
        QCOMPARE(outcome.response->header("X-Tavrin-Stream-Time"), std::optional<QByteArray>("1700000000000"));
        QCOMPARE(outcome.response->header("x-missing"), std::nullopt);
        QTRY_COMPARE(host.openNow(), 0);
    }

    void badHostsEndWithinTheirLimit_data()
    {
        QTest::addColumn<HandMadeHttpHost::Mode>("mode");
        QTest::addColumn<HttpError::Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("withinMs");
        // The head limit (300 ms) ends a host that never answers long before the deadline (4 s).
        QTest::newRow("silent") << HandMadeHttpHost::Mode::Silent << HttpError::Kind::Timeout << "No answer head" << 2000;
        // The cap or the deadline ends a flood, whichever comes first on a loaded machine (the buffer is bounded, so
        // the client reads no faster than it checks); a trickle that never ends runs into the deadline.
        QTest::newRow("100 MiB") << HandMadeHttpHost::Mode::Flood << HttpError::Kind::TooLarge << "" << 6000;
        QTest::newRow("endless flood") << HandMadeHttpHost::Mode::EndlessFlood << HttpError::Kind::TooLarge << ""
                                       << 6000;
        QTest::newRow("trickle") << HandMadeHttpHost::Mode::Trickle << HttpError::Kind::Timeout << "timed out" << 6000;
    }
    void badHostsEndWithinTheirLimit()
    {
        QFETCH(HandMadeHttpHost::Mode, mode);
        QFETCH(HttpError::Kind, kind);
        QFETCH(QString, message);
        QFETCH(int, withinMs);
        HandMadeHttpHost host;
        host.setMode(mode);
        HttpClient client(std::chrono::milliseconds(4000), 16 * 1024 * 1024);
        client.setConnectLimit(std::chrono::milliseconds(2000)).setHeadLimit(std::chrono::milliseconds(300));
        const Outcome outcome = run(client, host.url() + "/");
        QVERIFY(!outcome.response);
        QVERIFY(outcome.error);
        if (kind == HttpError::Kind::TooLarge)
            QVERIFY(*outcome.error == HttpError::Kind::TooLarge || *outcome.error == HttpError::Kind::Timeout);
        else
            QCOMPARE(*outcome.error, kind);
        QVERIFY2(outcome.message.contains(message), qPrintable(outcome.message));
        // For the silent host the bound of 2000 ms tells the two limits apart: the 300 ms head
        // limit fits under it, the 4000 ms deadline does not.
        QVERIFY2(outcome.elapsedMs < withinMs, qPrintable(QString::number(outcome.elapsedMs)));
        QTRY_COMPARE(host.openNow(), 0);
        // A client that read on and dropped the excess would let the host write the whole flood to
        // one connection; staying below that count shows that it stopped reading.
        QVERIFY(host.mostWrittenToOne() < HandMadeHttpHost::kFloodBytes);
    }

    void refusedConnectionIsATransportError()
    {
        quint16 port = 0;
        {
            // Listening without naming a port lets the system pick a free one. The probe closes it
            // at the end of this block, so the request below meets a port where nobody listens.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        HttpClient client(std::chrono::seconds(3));
        client.setConnectLimit(std::chrono::milliseconds(500));
        const Outcome outcome = run(client, QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QCOMPARE(outcome.error, std::optional(HttpError::Kind::Transport));
    }
};

QTEST_MAIN(TestHttpClient)
#include "tst_http_client.moc"
