/*
 * Drives the answerer and the publisher as child processes and judges the exchange by the JSON
 * lines they print. JsonLines owns a process and waits for a named event, and the test asks for
 * the events in the order in which they occur: ready, offer, published, frames, delete, stopped.
 * The server has to be ready first, because its line carries the URL that the publisher is started
 * with.
 */
#include <unistd.h>

#include <memory>

#include <QProcess>
#include <QtTest>

#include "models/json_support.h"
#include "support/test_lan.h"
#include "support/test_paths.h"

// A WHIP publication of the test-source camera from one test LAN host to a stand-in server on another: the server
// sees the offer as it should be, its answer is applied, media arrives and is decoded, and stopping deletes the
// resource that the server named with a relative Location.
class TestWhipPublication : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void publishesMediaAndDeletesTheResource();
};

namespace {

// Owns the process and kills it on destruction, so a failed check that leaves the test early also
// ends the child.
class JsonLines
{
public:
    explicit JsonLines(QProcess *process) : _process(process) {}
    ~JsonLines()
    {
        _process->kill();
        _process->waitForFinished(2000);
    }

    // Gives the first unread line with this event that also accepts, or null when time runs out or
    // the process has ended. Lines passed over are consumed and not searched again, so a call for
    // an earlier event made too late finds nothing.
    Json waitFor(const char *event, int timeoutMs, const std::function<bool(const Json &)> &also = nullptr)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (_process->canReadLine()) {
                const QByteArray text = _process->readLine().trimmed();
                std::optional<Json> line = tryParseJson(text);
                if (!line) {
                    qWarning() << "printed" << text;
                    continue;
                }
                _lines.push_back(*line);
                if (line->value("event", "") == event && (!also || also(*line)))
                    return *line;
            }
            // Tested after the buffered lines are drained, so that the last output of an ended
            // process is still seen.
            if (deadline.hasExpired() || _process->state() == QProcess::NotRunning)
                return {};
            // At least 1 ms, in case the deadline passes between the check above and this call.
            _process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }

    QProcess *process() const { return _process.get(); }

private:
    std::unique_ptr<QProcess> _process;
    std::vector<Json> _lines;
};

QString bin(const char *name)
{
    return testProgramPath(QLatin1String(name));
}

} // namespace

void TestWhipPublication::publishesMediaAndDeletesTheResource()
{
    if (geteuid() != 0)
        QSKIP("test hosts need root (run through scripts/test.sh)");
    TestLan lan(2);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));

    JsonLines server(lan.start(1, bin("whip_answerer"), {lan.address(1)}));
    const Json ready = server.waitFor("ready", 30000);
    QVERIFY(!ready.is_null());
    const QString url = QString::fromStdString(ready["url"].get<std::string>());

    // The blanks around the token must not reach the header, which is checked below as "Bearer
    // tok". Publishing lasts 3000 ms, so the 20 frames awaited later have to arrive in that span.
    JsonLines publisher(lan.start(0, bin("whip_publish_probe"), {url, QStringLiteral("  tok  "), QStringLiteral("3000")}));
    const Json offer = server.waitFor("offer", 30000);
    QVERIFY(!offer.is_null());
    QCOMPARE(offer["path"], "/live/cam/whip");
    QCOMPARE(offer["contentType"], "application/sdp");
    QCOMPARE(offer["accept"], "application/sdp");
    QCOMPARE(offer["authorization"], "Bearer tok");
    QCOMPARE(offer["mediaLines"], 2);
    QCOMPARE(offer["sendonlyLines"], 2);
    QVERIFY2(offer["candidates"].get<int>() >= 1, "the offer carries no gathered candidate");

    const Json published = publisher.waitFor("published", 30000);
    QVERIFY2(!published.is_null(), publisher.process()->readAllStandardError().constData());
    // The relative name replaces the last path segment: /live/cam/whip with resource/1 gives
    // /live/cam/resource/1.
    QCOMPARE(published["resource"], url.left(url.lastIndexOf(QLatin1Char('/')) + 1).toStdString() + "resource/1");

    const Json frames = server.waitFor("frames", 30000, [](const Json &line) { return line["video"].get<int>() >= 20; });
    QVERIFY2(!frames.is_null(), "no decoded video reached the server");

    const Json deletion = server.waitFor("delete", 30000);
    QVERIFY(!deletion.is_null());
    QCOMPARE(deletion["path"], "/live/cam/resource/1");
    QCOMPARE(deletion["authorization"], "Bearer tok");
    QVERIFY(!publisher.waitFor("stopped", 30000).is_null());
}

QTEST_GUILESS_MAIN(TestWhipPublication)
#include "tst_whip_publication.moc"
