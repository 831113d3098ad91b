/*
 * Starts a probe program on the separate hosts of a small test LAN and judges discovery by the
 * JSON lines it prints. Each test builds its own LAN, writes payloads and raw datagrams to files
 * in a temporary directory, and passes their paths to the probes. Receivers are started first and
 * must report that they are ready before anything is sent, because an earlier datagram would be
 * lost. Long-running probes are held as Probe objects, while one-off commands go through lan.run.
 * The tests need root and are skipped without it.
 */
#include <unistd.h>

#include <memory>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include "models/json_support.h"
#include "models/timestamp.h"
#include "services/streaming/pairing_payload_builder.h"
#include "support/test_lan.h"
#include "support/json_helpers.h"
#include "support/test_paths.h"

// LAN discovery between test hosts: cameras (broadcasters) and searches run in the discovery_probe driver inside
// the hosts' namespaces, and report as JSON lines what they sent, heard and found.
class TestLocalStreamDiscovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void beaconsReachAViewerHostTwiceEveryTwoSeconds();
    void searchListsEachCameraOfTwoHostsOnce();
    void searchKeepsFirstHeardOrderAndLatestValuesAndIgnoresJunk();
    void broadcasterIgnoresJunkAndAnswersAQuery();
    void queryFloodFromOneAddressDrawsAFewBeaconsASecond();
    void searchWithoutCamerasCompletesEmptyAfterFourSeconds();
    void bindAndSendErrorsReachTheCaller();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    QStringList junkFiles();
    QString queryFile();
    // Holds the files that the probes read. Each init replaces it, which also deletes the previous
    // test's directory.
    std::unique_ptr<QTemporaryDir> _dir;
};

namespace {

constexpr int kLineWaitMs = kTestWaitBackstopMs;

QString probe()
{
    return testProgramPath(QStringLiteral("discovery_probe"));
}

// One driver process and the JSON lines it printed.
class Probe
{
public:
    // Only starts the process. Callers wait for its first line, such as "ready" or "listening",
    // before they rely on it.
    Probe(const TestLan &lan, int host, const QStringList &arguments) : _process(lan.start(host, probe(), arguments))
    {
    }
    // Ends a probe that still has time left, such as a camera started for 15 seconds, and waits so
    // that a running QProcess is not destroyed.
    ~Probe()
    {
        _process->kill();
        _process->waitForFinished(2000);
    }

    // Waits for the next line whose event is `name`, reading all lines before it; empty Json on time-out.
    Json waitFor(const char *name, int timeoutMs = kLineWaitMs)
    {
        // One deadline covers the whole wait, so lines with other events do not prolong it.
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            // _next stays behind the line that was returned, and skipped lines are not looked at
            // again. Events must therefore be awaited in the order in which they are printed,
            // whereas count and finish cover all lines.
            while (_next < _lines.size()) {
                const Json &line = _lines[_next++];
                if (line.value("event", "") == name)
                    return line;
            }
            if (deadline.hasExpired() || !readMore(deadline))
                return {};
        }
    }

    // Reads to the end of the process.
    const std::vector<Json> &finish(int timeoutMs = kLineWaitMs)
    {
        // Output that arrives during the wait is buffered by QProcess and picked up by
        // readAvailable. On a time-out the lines read so far are returned.
        _process->waitForFinished(timeoutMs);
        readAvailable();
        return _lines;
    }

    // Looks at all lines so far without moving _next, and does not wait. It sees only what
    // QProcess has buffered, so repeated calls need the event loop to run in between, as it does
    // in qWait and QTRY_COMPARE.
    int count(const char *name)
    {
        readAvailable();
        int n = 0;
        for (const Json &line : _lines)
            n += line.value("event", "") == name;
        return n;
    }

    // Says something only once the process has ended, so callers go through finish first.
    int exitCode() const { return _process->exitCode(); }
    QProcess::ProcessState state() const { return _process->state(); }

private:
    // False means that the process has ended and no whole line is left. True does not promise a
    // new line, so waitFor looks again and checks its deadline.
    bool readMore(const QDeadlineTimer &deadline)
    {
        if (_process->state() == QProcess::NotRunning && !_process->canReadLine())
            return false;
        // waitForReadyRead takes -1 as no limit at all. The lower bound of 1 keeps the wait
        // finite.
        if (!_process->canReadLine())
            _process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        readAvailable();
        return true;
    }

    // Takes whole lines only; the start of an unfinished line stays in the buffer until the rest
    // has arrived.
    void readAvailable()
    {
        while (_process->canReadLine()) {
            const QByteArray line = _process->readLine().trimmed();
            // Other output, such as a warning from the program, is passed on to the test log and
            // does not fail the test.
            if (std::optional<Json> value = tryParseJson(line))
                _lines.push_back(*value);
            else
                qWarning() << "probe printed" << line;
        }
    }

    std::unique_ptr<QProcess> _process;
    std::vector<Json> _lines;
    size_t _next = 0;
};

// A missing key gives an empty string, so an absent field and an empty one look the same to the
// checks.
QString text(const Json &line, const char *key)
{
    return QString::fromStdString(line.value(key, std::string()));
}

// The code has a text that is easy to recognise. Tests search beacons and results for it, and it
// must not turn up there.
QString cameraPayload(const QString &streamId, const QString &childName)
{
    StreamSession::Fields session;
    session.streamId = streamId;
    session.code = QStringLiteral("code-never-announced");
    session.serverHttp = QStringLiteral("https://api.velmora.invalid");
    session.serverWs = QStringLiteral("wss://relay.velmora.invalid/ws");
    session.childId = QStringLiteral("child-") + streamId;
    session.childName = childName;
    return PairingPayloadBuilder({StreamSession(session)}).pairingPayload();
}

// The parts are pasted in as they are. Quotes inside payload must already be escaped for a JSON
// string, as in the a2 file below, and extra has to begin with its own comma.
QByteArray beacon(const char *streamId, const char *payload, const char *extra = "")
{
    return QByteArrayLiteral("{\"type\":\"tavrin_discovery\",\"version\":1,\"streamId\":\"") + streamId
        + "\",\"payload\":\"" + payload + "\"" + extra + "}";
}

bool needsRoot()
{
    return geteuid() != 0;
}

} // namespace

void TestLocalStreamDiscovery::init()
{
    // QSKIP in init skips the test that was about to run, so without root each one is reported as
    // skipped and not as failed.
    if (needsRoot())
        QSKIP("test hosts need root (run through scripts/test.sh)");
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

QString TestLocalStreamDiscovery::writeFile(const QString &name, const QByteArray &bytes)
{
    // The file is closed when this object goes out of scope, so the content is on disk before the
    // caller passes the path on.
    QFile file(_dir->filePath(name));
    // QVERIFY returns without a value and cannot be used in a function that returns a string, so a
    // failure here ends the whole run.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
    return file.fileName();
}

// Datagrams no camera or search may stumble over: not JSON, JSON of the wrong type, invalid UTF-8 (in an
// otherwise complete beacon), 64 KB of junk, deep nesting.
QStringList TestLocalStreamDiscovery::junkFiles()
{
    // 64,000 bytes still fit in one UDP datagram over IPv4, which can carry up to 65,507.
    QByteArray noise(64 * 1000, '\0');
    // The fixed seed makes the noise the same in each run, so a failure can be repeated. The shift
    // takes bits 16 to 23, because the lowest bits of such a generator repeat in short cycles.
    quint32 seed = 7;
    for (char &byte : noise) {
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 16);
    }
    // The names are fixed, so a second call writes the same files again and returns the same
    // paths. The byte FF in the fifth file cannot occur in UTF-8.
    return {writeFile(QStringLiteral("not-json"), "tavrin_discovery"),
            writeFile(QStringLiteral("array"), "[\"tavrin_discovery_query\"]"),
            writeFile(QStringLiteral("number"), "42"),
            writeFile(QStringLiteral("type-number"), "{\"type\":7,\"streamId\":\"n\",\"payload\":\"{}\"}"),
            writeFile(QStringLiteral("invalid-utf8"), beacon("bad\xff", "{}")),
            writeFile(QStringLiteral("noise"), noise),
            writeFile(QStringLiteral("nesting"), QByteArray(60000, '['))};
}

QString TestLocalStreamDiscovery::queryFile()
{
    return writeFile(QStringLiteral("query"),
                     R"({"type":"tavrin_discovery_query","version":1,"sentAt":"2026-01-01T00:00:00.000"})");
}

void TestLocalStreamDiscovery::beaconsReachAViewerHostTwiceEveryTwoSeconds()
{
    TestLan lan(2);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    // Nothing of the test LAN may reach the namespace the suite runs in.
    QUdpSocket outside;
    // Shared, so that other programs in this namespace can still bind the port while the test
    // runs.
    QVERIFY(outside.bind(QHostAddress(QHostAddress::AnyIPv4), 42424, QUdpSocket::ShareAddress));
    // Beacons go to this group as well as to broadcast. Without joining it, a leaked multicast
    // copy could go unnoticed.
    outside.joinMulticastGroup(QHostAddress(QStringLiteral("239.255.42.42")));

    Probe listener(lan, 1, {QStringLiteral("listen"), QStringLiteral("5000")});
    // The listener must be bound before the camera starts, as the first beacon is sent at once.
    QVERIFY(!listener.waitFor("ready").is_null());
    const QString payloadFile = writeFile(QStringLiteral("camera"), cameraPayload(QStringLiteral("s-1"),
                                                                                  QStringLiteral("Mia")).toUtf8());
    Probe camera(lan, 0, {QStringLiteral("camera"), payloadFile, QStringLiteral("4500")});
    QVERIFY(!camera.waitFor("started").is_null());

    std::vector<Json> beacons;
    for (const Json &line : listener.finish()) {
        if (line.value("event", "") == "datagram") {
            QCOMPARE(text(line, "from"), lan.address(0));
            beacons.push_back(line);
        }
    }
    // At 0, 2 and 4 s; each round once to the group, then once to broadcast.
    QVERIFY2(beacons.size() == 6 || beacons.size() == 4, qPrintable(QString::number(beacons.size())));
    // Each step takes one round, the group copy at i and the broadcast copy at i + 1, so i - 2 is
    // the group copy of the round before. Four beacons are two rounds, which happens when the
    // listener's 5 seconds end before a slow camera's third round.
    for (size_t i = 0; i < beacons.size(); i += 2) {
        QCOMPARE(text(beacons[i], "to"), QStringLiteral("239.255.42.42"));
        QCOMPARE(text(beacons[i + 1], "to"), QStringLiteral("255.255.255.255"));
        // Tolerances allow for a loaded machine (CI runs the suite in parallel); the beats still tell 2 s from 1 or 4.
        QVERIFY(beacons[i + 1]["atMs"].get<qint64>() - beacons[i]["atMs"].get<qint64>() < 600);
        if (i > 0) {
            const qint64 gap = beacons[i]["atMs"].get<qint64>() - beacons[i - 2]["atMs"].get<qint64>();
            QVERIFY2(gap > 1500 && gap < 3000, qPrintable(QString::number(gap)));
        }
    }

    const QString data = text(beacons[0], "data");
    // Searches the whole datagram, including the payload nested in it.
    QVERIFY2(!data.contains(QStringLiteral("code-never-announced")), qPrintable(data));
    const Json message = parseJsonObject(data);
    std::vector<std::string> keys;
    for (auto it = message.begin(); it != message.end(); ++it)
        keys.push_back(it.key());
    // Compares the order as well as the names, so a field added to the beacon has to be added here
    // at its place.
    QCOMPARE(keys, (std::vector<std::string>{"type", "version", "streamId", "name", "serverHttp", "payload", "sentAt"}));
    QCOMPARE(message["name"], "Mia");
    const QString expectedPayload =
        u8(R"({"type":"tavrin_stream","streamId":"s-1","serverHttp":"https://api.velmora.invalid",)"
           R"("serverWs":"wss://relay.velmora.invalid/ws","childId":"child-s-1","childName":"Mia",)"
           R"("requiresPairingCode":true})");
    QCOMPARE(text(message, "payload"), expectedPayload);
    QVERIFY(Timestamp::parse(text(message, "sentAt")).has_value());
    // No Z at the end: the time is sent as local time.
    QVERIFY(!text(message, "sentAt").endsWith(QLatin1Char('Z')));
    // Other tests of the suite may send discovery datagrams on loopback in the suite's namespace meanwhile: only one
    // sent from a test host would have left the test LAN.
    while (outside.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = outside.receiveDatagram();
        // Going through the IPv4 form gives plain dotted text, as in lan.address, even if the
        // sender were reported as an IPv4-mapped IPv6 address.
        const QString sender = QHostAddress(datagram.senderAddress().toIPv4Address()).toString();
        QVERIFY2(sender != lan.address(0) && sender != lan.address(1),
            qPrintable(QStringLiteral("a beacon reached the suite's own namespace from ") + sender));
    }
}

void TestLocalStreamDiscovery::searchListsEachCameraOfTwoHostsOnce()
{
    TestLan lan(3);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    const QString first = writeFile(QStringLiteral("a"), cameraPayload(QStringLiteral("s-a"), QStringLiteral("Mia")).toUtf8());
    // Written by hand to differ from camera A's payload: it has a version, a code and babyName
    // instead of childName. The result must take its name from babyName and must not contain the
    // code.
    const QString second = writeFile(QStringLiteral("b"),
                                     R"({"type":"tavrin_stream","version":3,"streamId":"s-b","code":"secret-b",)"
                                     R"("serverHttp":"http://10.9.9.9:8787","babyName":"Leo"})");
    // Fifteen seconds outlast the four-second search, so both cameras keep sending beacons until
    // it is over.
    Probe cameraA(lan, 0, {QStringLiteral("camera"), first, QStringLiteral("15000")});
    Probe cameraB(lan, 1, {QStringLiteral("camera"), second, QStringLiteral("15000")});
    QVERIFY(!cameraA.waitFor("started").is_null());
    QVERIFY(!cameraB.waitFor("started").is_null());

    Probe search(lan, 2, {QStringLiteral("search")});
    QVERIFY(!search.waitFor("listening").is_null());
    // Camera A's child is renamed while the search listens: the later beacons (every 2 s) carry the new name.
    QSaveFile renamed(first);
    QVERIFY(renamed.open(QIODevice::WriteOnly));
    renamed.write(cameraPayload(QStringLiteral("s-a"), QStringLiteral("Mia Rose")).toUtf8());
    QVERIFY(renamed.commit());
    QMap<QString, Json> found;
    for (const Json &line : search.finish()) {
        if (line.value("event", "") != "found")
            continue;
        // Checked before the insert, because the map would quietly replace a first entry with the
        // second.
        QVERIFY2(!found.contains(text(line, "streamId")), "a stream was listed twice");
        found.insert(text(line, "streamId"), line);
    }
    QCOMPARE(search.exitCode(), 0);
    // QMap sorts its keys, so it does not matter which camera was heard first.
    QCOMPARE(found.keys(), (QStringList{QStringLiteral("s-a"), QStringLiteral("s-b")}));
    QCOMPARE(text(found["s-a"], "name"), QStringLiteral("Mia Rose"));
    QCOMPARE(text(found["s-a"], "serverHttp"), QStringLiteral("https://api.velmora.invalid"));
    QCOMPARE(text(found["s-b"], "name"), QStringLiteral("Leo"));
    QCOMPARE(text(found["s-b"], "serverHttp"), QStringLiteral("http://10.9.9.9:8787"));
    for (const Json &line : found) {
        QVERIFY(!text(line, "payload").contains(QStringLiteral("secret")));
        QVERIFY(!text(line, "payload").contains(QStringLiteral("code-never-announced")));
    }
}

void TestLocalStreamDiscovery::searchKeepsFirstHeardOrderAndLatestValuesAndIgnoresJunk()
{
    TestLan lan(2);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    QStringList files = junkFiles();
    // a1 and b are complete beacons. c has an empty payload, d an empty stream id and e another
    // type, so none of the three may be listed. a2 repeats s-a with new values. Junk goes before
    // and after them, so a search that stopped at a bad datagram would miss the rest.
    files << writeFile(QStringLiteral("a1"), beacon("s-a", "{}", R"(,"name":"First","serverHttp":"http://a1")"))
          << writeFile(QStringLiteral("b"), beacon("s-b", "{}"))
          << writeFile(QStringLiteral("c"), beacon("s-c", "", R"(,"name":"Empty payload")"))
          << writeFile(QStringLiteral("d"), beacon("", "{}", R"(,"name":"Empty id")"))
          << writeFile(QStringLiteral("e"), R"({"type":"tavrin_stream","streamId":"s-e","payload":"{}"})")
          << writeFile(QStringLiteral("a2"), beacon("s-a", "{\\\"n\\\":2}", R"(,"name":"Second","serverHttp":"http://a2")"))
          << junkFiles();

    Probe search(lan, 1, {QStringLiteral("search")});
    QVERIFY(!search.waitFor("listening").is_null());
    QVERIFY(lan.run(0, probe(), QStringList{QStringLiteral("send")} + files));

    std::vector<Json> found;
    for (const Json &line : search.finish()) {
        if (line.value("event", "") == "found")
            found.push_back(line);
    }
    QCOMPARE(search.exitCode(), 0);
    // s-a keeps the first place it got from a1, but its name, address and payload now come from
    // a2.
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(text(found[0], "streamId"), QStringLiteral("s-a"));
    QCOMPARE(text(found[0], "name"), QStringLiteral("Second"));
    QCOMPARE(text(found[0], "serverHttp"), QStringLiteral("http://a2"));
    QCOMPARE(text(found[0], "payload"), u8(R"({"n":2})"));
    QCOMPARE(text(found[1], "streamId"), QStringLiteral("s-b"));
    // b carries neither a name nor an address: the name gets a default, while the address stays
    // empty.
    QCOMPARE(text(found[1], "name"), QStringLiteral("Velmora"));
    QCOMPARE(text(found[1], "serverHttp"), QString());
    QVERIFY(Timestamp::parse(text(found[1], "seenAt")).has_value());
}

void TestLocalStreamDiscovery::broadcasterIgnoresJunkAndAnswersAQuery()
{
    TestLan lan(2);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    const QString payload = writeFile(QStringLiteral("camera"), cameraPayload(QStringLiteral("s-q"), QStringLiteral("Ada")).toUtf8());
    Probe camera(lan, 0, {QStringLiteral("camera"), payload, QStringLiteral("15000")});
    QVERIFY(!camera.waitFor("started").is_null());
    // Used to work out how many beacons were due anyway. With 3 payload lines after 2500 ms, one
    // was for the start and one for the tick at 2 seconds, so 3 - 1 - 1 = 1 was asked for.
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Beacons asked for so far beyond the one at start and those of the 2-second ticks (a slow machine may
    // reach a tick while the test runs).
    auto answered = [&] { return camera.count("payload") - 1 - int(sinceStart.elapsed() / 2000); };

    // Junk and another camera's beacon ask for nothing; a query gets a beacon at once, well before the next
    // 2-second tick, and both of its copies (by the group and by broadcast) are answered.
    QVERIFY(lan.run(1, probe(), QStringList{QStringLiteral("send")} + junkFiles()
                                    << writeFile(QStringLiteral("other"), beacon("s-other", "{}"))));
    // Gives the camera time to react wrongly, and runs the event loop so that its output reaches
    // count.
    QTest::qWait(300);
    QCOMPARE(answered(), 0);
    QVERIFY(lan.run(1, probe(), {QStringLiteral("send"), queryFile()}));
    QTRY_COMPARE(answered(), 2);

    Probe search(lan, 1, {QStringLiteral("search")});
    const Json found = search.waitFor("found");
    QCOMPARE(text(found, "streamId"), QStringLiteral("s-q"));
    // The camera has another host's junk and queries behind it and must not have ended.
    QCOMPARE(camera.state(), QProcess::Running);
}

void TestLocalStreamDiscovery::queryFloodFromOneAddressDrawsAFewBeaconsASecond()
{
    TestLan lan(3);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    const QString payload = writeFile(QStringLiteral("camera"), cameraPayload(QStringLiteral("s-f"), QStringLiteral("Ada")).toUtf8());
    Probe camera(lan, 0, {QStringLiteral("camera"), payload, QStringLiteral("15000")});
    QVERIFY(!camera.waitFor("started").is_null());
    QElapsedTimer sinceStart;
    sinceStart.start();
    auto answered = [&] { return camera.count("payload") - 1 - int(sinceStart.elapsed() / 2000); };

    // 300 queries from one host arrive as 600 datagrams, mostly within one second.
    QElapsedTimer flood;
    flood.start();
    // The query file is written once and its path repeated 300 times. The 600 datagrams come from
    // sending each one to the group and to broadcast.
    QVERIFY(lan.run(1, probe(), QStringList{QStringLiteral("send")} + QStringList(300, queryFile())));
    // The flood can begin and end in the middle of a window, so it may touch more windows than the
    // full seconds it lasted. A flood of 1500 ms counts as 1 + 2 = 3 windows.
    const int floodWindows = int(flood.elapsed() / 1000) + 2;
    // Another host's query behind the flood is still answered, both its copies: two answers to the flood's first
    // window, two to this one.
    QVERIFY(lan.run(2, probe(), {QStringLiteral("send"), queryFile()}));
    QTRY_VERIFY(answered() >= 4);

    // The 2-second beacon goes on, and the flood drew no more than two answers a second.
    const int afterFlood = camera.count("payload");
    QTRY_VERIFY(camera.count("payload") > afterFlood);
    // Two answers for each window of the flood plus two for the other host. With 3 windows that
    // allows 2 * 3 + 2 = 8, far below the 600 datagrams received.
    QVERIFY2(answered() <= 2 * floodWindows + 2, qPrintable(QString::number(answered())));
    QCOMPARE(camera.state(), QProcess::Running);
}

void TestLocalStreamDiscovery::searchWithoutCamerasCompletesEmptyAfterFourSeconds()
{
    TestLan lan(1);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    Probe search(lan, 0, {QStringLiteral("search")});
    // Waiting for the last event reads the lines printed before it, so the count of 0 that follows
    // is final.
    const Json done = search.waitFor("done");
    QVERIFY(!done.is_null());
    QCOMPARE(search.count("found"), 0);
    const qint64 elapsed = done["elapsedMs"].get<qint64>();
    // The lower bound lets a timer fire slightly early, and the upper one leaves room for a slow
    // machine.
    QVERIFY2(elapsed >= 3990 && elapsed < 6000, qPrintable(QString::number(elapsed)));
}

void TestLocalStreamDiscovery::bindAndSendErrorsReachTheCaller()
{
    TestLan lan(2);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    const QString payload = writeFile(QStringLiteral("camera"), cameraPayload(QStringLiteral("s-e"), QStringLiteral("Ada")).toUtf8());

    // The port is held by a socket that does not share it.
    Probe holder(lan, 0, {QStringLiteral("hold"), QStringLiteral("10000")});
    QVERIFY(!holder.waitFor("ready").is_null());
    for (const QString &mode : {QStringLiteral("search"), QStringLiteral("camera")}) {
        // Runs on the same host as the holder. Each host has its own namespace with its own ports,
        // so on another one the bind would succeed.
        Probe blocked(lan, 0, {mode, payload, QStringLiteral("1000")});
        const Json error = blocked.waitFor("error");
        QVERIFY2(text(error, "message").contains(QStringLiteral("42424")), qPrintable(mode));
        blocked.finish();
        // The message must name the port and the process must then end by itself with 2, not with
        // the 0 of a normal run.
        QCOMPARE(blocked.exitCode(), 2);
    }

    // A host without a working network: the query cannot be sent, while a camera starts and skips its beacons.
    QVERIFY(lan.run(1, QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"),
                                             QStringLiteral("down")}));
    Probe offline(lan, 1, {QStringLiteral("search")});
    QVERIFY(text(offline.waitFor("error"), "message").startsWith(QStringLiteral("Could not send the discovery query")));
    Probe quietCamera(lan, 1, {QStringLiteral("camera"), payload, QStringLiteral("2500")});
    QVERIFY(!quietCamera.waitFor("started").is_null());
    quietCamera.finish();
    QCOMPARE(quietCamera.exitCode(), 0);
    // 2500 ms cover the beacon at the start and the one at 2 seconds. Both are prepared although
    // the link is down, and the camera still ends normally.
    QCOMPARE(quietCamera.count("payload"), 2);
}

QTEST_GUILESS_MAIN(TestLocalStreamDiscovery)
#include "tst_local_stream_discovery.moc"
