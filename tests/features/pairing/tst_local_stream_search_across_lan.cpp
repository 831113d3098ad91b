#include <unistd.h>

#include <QProcess>
#include <QtTest>

#include <nlohmann/json.hpp>

#include "core/app_localizations.h"
#include "models/timestamp.h"
#include "support/test_lan.h"
#include "support/english_texts.h"
#include "support/test_paths.h"

using LineJson = nlohmann::json;

// Two cameras on the test source, each on a test LAN host of its own, and the app on a third: the LAN search lists
// each once, newest first, and a camera picked there is watched over this LAN alone (no internet on it).
class TestLocalStreamSearchAcrossLan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsPairsAndWatchesACamera();
    void aHeldPortEndsInTheFailureState();
};

namespace {

QString driver()
{
    return testProgramPath(QStringLiteral("lan_search_driver"));
}

/// A driver process and the JSON lines it printed.
struct Driver
{
    std::unique_ptr<QProcess> process;
    QList<LineJson> seen;

    Driver(const TestLan &lan, int host, const QStringList &arguments)
        : process(lan.start(host, driver(), arguments))
    {
    }
    ~Driver()
    {
        process->closeWriteChannel();
        if (!process->waitForFinished(10000))
            process->kill();
    }
    void read()
    {
        while (process->canReadLine()) {
            const LineJson line = LineJson::parse(process->readLine().toStdString(), nullptr, false);
            if (line.is_object())
                seen << line;
        }
    }
    /// The lines that carry `key`, oldest first.
    QList<LineJson> all(const char *key)
    {
        read();
        QList<LineJson> lines;
        for (const LineJson &line : seen) {
            if (line.contains(key))
                lines << line;
        }
        return lines;
    }
    std::optional<LineJson> last(const char *key)
    {
        const QList<LineJson> lines = all(key);
        return lines.isEmpty() ? std::nullopt : std::optional(lines.last());
    }
    void send(const LineJson &command) { process->write(QByteArray::fromStdString(command.dump() + "\n")); }
};

QString text(const LineJson &object, const char *key)
{
    return QString::fromStdString(object.value(key, std::string()));
}

bool needsRoot()
{
    return geteuid() != 0;
}

} // namespace

void TestLocalStreamSearchAcrossLan::findsPairsAndWatchesACamera()
{
    if (needsRoot())
        QSKIP("test hosts need root (run through scripts/test.sh)");
    TestLan lan(3);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    Driver first(lan, 0, { QStringLiteral("camera"), QStringLiteral("8787") });
    Driver second(lan, 1, { QStringLiteral("camera"), QStringLiteral("8787") });
    QTRY_VERIFY_WITH_TIMEOUT(first.last("streamId") && second.last("streamId"), 60000);
    QVERIFY(first.last("streamId")->value("local", false));
    const QString streamId = text(*first.last("streamId"), "streamId");
    const QString code = text(*first.last("streamId"), "code");
    const QString otherStreamId = text(*second.last("streamId"), "streamId");

    Driver app(lan, 2, { QStringLiteral("app") });
    QTRY_VERIFY(app.last("found"));
    const LineJson found = (*app.last("found"))["found"];
    // Each camera once, each with its own LAN server as the address the code would go to, the newest first.
    QCOMPARE(found.size(), size_t(2));
    QMap<QString, QString> servers;
    for (const LineJson &row : found)
        servers.insert(text(row, "streamId"), text(row, "serverHttp"));
    QCOMPARE(servers.value(streamId), QStringLiteral("http://%1:8787").arg(lan.address(0)));
    QCOMPARE(servers.value(otherStreamId), QStringLiteral("http://%1:8787").arg(lan.address(1)));
    QVERIFY(*Timestamp::parse(text(found[0], "seenAt")) >= *Timestamp::parse(text(found[1], "seenAt")));
    const int row = text(found[0], "streamId") == streamId ? 0 : 1;

    // The other camera's watch link for this camera: refused, and the list stays as it was.
    app.send({ { "select", row },
        { "input", QStringLiteral("http://%1:8787/watch/%2?code=%3").arg(lan.address(1), otherStreamId, code).toStdString() } });
    QTRY_VERIFY(app.last("snack"));
    QCOMPARE(text(*app.last("snack"), "snack"), english("qrDoesNotMatchStream"));
    QCOMPARE(app.all("found").size(), 1);
    QVERIFY(app.all("chosen").isEmpty());

    // A code typed in capitals stays so in the code and the web link.
    app.send({ { "select", row }, { "input", code.toUpper().toStdString() } });
    QTRY_VERIFY(app.last("chosen"));
    const LineJson upper = LineJson::parse(text(*app.last("chosen"), "chosen").toStdString());
    QCOMPARE(text(upper, "code"), code.toUpper());
    QCOMPARE(text(upper, "web"),
        QStringLiteral("http://%1:8787/watch/%2?code=%3").arg(lan.address(0), streamId, code.toUpper()));

    // The camera's own code: the app saves it as a "cloud" camera with its LAN route and watches it on this LAN.
    app.send({ { "select", row }, { "input", code.toStdString() } });
    QTRY_COMPARE(app.all("chosen").size(), 2);
    app.send({ { "connect", app.last("chosen")->value("chosen", std::string()) } });
    QTRY_VERIFY(app.last("item"));
    const LineJson item = (*app.last("item"))["item"];
    QCOMPARE(text(item, "connectionMethod"), QStringLiteral("cloud"));
    QCOMPARE(text(item, "streamId"), streamId);
    QCOMPARE(text(item, "serverHttp"), QStringLiteral("http://%1:8787").arg(lan.address(0)));
    QCOMPARE(text(item, "serverWs"), QStringLiteral("ws://%1:8787/ws").arg(lan.address(0)));
    const bool decoding = QTest::qWaitFor(
        [&] { return app.last("frames") && app.last("frames")->value("frames", 0) > 5; }, 60000);
    if (!decoding)
        qWarning().noquote() << "app:" << app.process->readAllStandardError().right(3000);
    QVERIFY(decoding);
}

void TestLocalStreamSearchAcrossLan::aHeldPortEndsInTheFailureState()
{
    if (needsRoot())
        QSKIP("test hosts need root (run through scripts/test.sh)");
    TestLan lan(1);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    std::unique_ptr<QProcess> holder(
        lan.start(0, testProgramPath(QStringLiteral("discovery_probe")), { QStringLiteral("hold"), QStringLiteral("30000") }));
    QVERIFY(holder->waitForStarted());
    QByteArray said;
    QTRY_VERIFY2((said += holder->readAllStandardOutput()).contains("ready"),
        (said + holder->readAllStandardError()).constData());

    Driver app(lan, 0, { QStringLiteral("app") });
    QTRY_VERIFY(app.last("found"));
    QVERIFY((*app.last("found"))["found"].empty());
    QTRY_VERIFY(app.last("snack"));
    QCOMPARE(text(*app.last("snack"), "snack"), english("localStreamSearchFailed"));
    holder->kill();
    holder->waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestLocalStreamSearchAcrossLan)
#include "tst_local_stream_search_across_lan.moc"
