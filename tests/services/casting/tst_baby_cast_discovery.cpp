/*
 * Runs the scan driver as a separate process on a three-host test network and checks the JSON it
 * prints. Both responder scripts are started first, on hosts 1 and 2, and the driver then runs on
 * host 0 with a viewer link as its argument. Its output holds the targets found and one cast
 * result for each of them. The test compares both lists by position, so the sort order is checked
 * along with the contents.
 */
#include <unistd.h>

#include <QProcess>
#include <QtTest>

#include "models/json_support.h"
#include "services/casting/casting_responders.h"
#include "support/test_lan.h"
#include "support/test_paths.h"

// A whole scan on a test LAN: a zeroconf responder announcing Google Cast, AirPlay and RAOP services (and sending
// malformed mDNS packets beside them) on one host, a media renderer stand-in with good and bad SSDP answers and
// descriptions on another, and the scan on a third.
class TestBabyCastDiscovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scanListsEveryDeviceOnceSortedAndCastsExplainThemselves();
};

namespace {

QString fixture(const char *name)
{
    return sourcePath(QStringLiteral("tests/services/casting/")) + QLatin1String(name);
}

CastingResponder startResponder(const TestLan &lan, int host, const char *script)
{
    return startCastingResponder(lan, host, fixture(script));
}

// Builds one expected entry of the driver's target list. Passing nullptr for model or location
// gives a JSON null. No target here is ready for direct casting and each one takes audio, so those
// two fields are fixed and only video varies.
Json target(const std::string &id, const std::string &name, const char *kind, const QString &host, int port, Json model,
    Json location, bool video)
{
    return Json { { "id", id }, { "name", name }, { "kind", kind }, { "host", toStdString(host) }, { "port", port },
        { "model", model }, { "location", location }, { "directCastReady", false }, { "audio", true },
        { "video", video } };
}

} // namespace

void TestBabyCastDiscovery::scanListsEveryDeviceOnceSortedAndCastsExplainThemselves()
{
    if (geteuid() != 0)
        QSKIP("test hosts need root (run through scripts/test.sh)");
    TestLan lan(3);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    const auto mdns = startResponder(lan, 1, "mdns_responder.py");
    QVERIFY(mdns);
    const auto ssdp = startResponder(lan, 2, "ssdp_responder.py");
    QVERIFY(ssdp);

    // Starts only after both responders, because the scan has to find them answering. The link is
    // what the driver tries to cast to each target.
    std::unique_ptr<QProcess> scan(lan.start(0, testProgramPath(QStringLiteral("cast_scan_driver")),
        { QStringLiteral("http://10.0.0.9:8080/watch/s1?code=c") }));
    QVERIFY(scan->waitForFinished(60000));
    QCOMPARE(scan->exitCode(), 0);
    const Json output = parseJsonObject(scan->readAllStandardOutput());

    const QString apple = lan.address(1);
    const QString renderer = lan.address(2);
    const std::string base = "http://" + toStdString(renderer) + ":";
    const std::string mediaRenderer = "urn:schemas-upnp-org:device:MediaRenderer:1";
    // Entries are sorted by name without regard to case, so "urn:..." comes last. Only
    // renderer.xml yields a friendly name; the nameless, broken, gone and file: descriptions leave
    // the device with the same text as its model. Ids keep the full service instance name or
    // location, while names are cleaned: the Kitchen entry loses its "0011AABBCCDD@" prefix.
    const Json expected = Json::array({
        target("dlna:uuid:bare", "Bare/1.0", "dlna", renderer, 1900, "Bare/1.0", nullptr, false),
        target("dlna:" + base + "8080/renderer.xml", "Bedroom Speaker", "dlna", renderer, 1900,
            "Linux/6.1 UPnP/1.0 Renderer/2.0", base + "8080/renderer.xml", false),
        target("dlna:file:///etc/hostname", "FileBox/1.0", "dlna", renderer, 1900, "FileBox/1.0",
            "file:///etc/hostname", false),
        target("dlna:" + base + "8083/gone.xml", "GoneBox/1.0", "dlna", renderer, 1900, "GoneBox/1.0",
            base + "8083/gone.xml", false),
        target("googleCast:Google-Home-77._googlecast._tcp.local", "Google Home", "googleCast", apple, 8010,
            "Google Home", nullptr, true),
        target("airPlay:0011AABBCCDD@Kitchen._raop._tcp.local", "Kitchen", "airPlay", apple, 7001, nullptr, nullptr,
            false),
        target("airPlay:Living Room TV._airplay._tcp.local", "Living Room TV", "airPlay", apple, 7000, nullptr, nullptr,
            true),
        target("dlna:" + base + "8081/nameless.xml", "NamelessBox/1.0", "dlna", renderer, 1900, "NamelessBox/1.0",
            base + "8081/nameless.xml", false),
        target("googleCast:Chromecast-1a2b3c4d._googlecast._tcp.local", "Nursery TV - Chromecast", "googleCast", apple,
            8009, "Chromecast", nullptr, true),
        target("dlna:" + base + "8082/broken.xml", mediaRenderer, "dlna", renderer, 1900, mediaRenderer,
            base + "8082/broken.xml", false),
    });
    const Json &targets = output["targets"];
    // The common part is compared before the sizes, so a missing or extra device fails at the
    // first entry that differs and shows it, not just two unequal counts.
    for (size_t i = 0; i < std::min(targets.size(), expected.size()); ++i)
        QCOMPARE(dumpJson(targets[i]), dumpJson(expected[i]));
    QCOMPARE(targets.size(), expected.size());

    const std::string audioOnly = " supports audio media, but Velmora does not yet expose a DLNA/RAOP audio stream. "
                                  "Use screen mirroring, a browser viewer, or a future audio/HLS gateway.";
    const std::string noReceiver = "Google Cast needs a registered Velmora receiver app id. Build with "
                                   "TAVRIN_CAST_APP_ID to enable direct casting.";
    const std::string noWebViewer = "AirPlay cannot open a WebRTC web viewer directly. Use screen mirroring, "
                                    "AirPlay/browser, or a future HLS/DLNA gateway.";
    // In the same order as the expected targets. Index 4 is Google Home and gets the receiver
    // message, index 5 is the audio-only Kitchen and index 6 the AirPlay device with video, which
    // gets the web viewer message.
    const std::vector<std::string> messages = { "DLNA / UPnP" + audioOnly, "DLNA / UPnP" + audioOnly,
        "DLNA / UPnP" + audioOnly, "DLNA / UPnP" + audioOnly, noReceiver, "AirPlay" + audioOnly, noWebViewer,
        "DLNA / UPnP" + audioOnly, noReceiver, "DLNA / UPnP" + audioOnly };
    const Json &results = output["results"];
    QCOMPARE(results.size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        QCOMPARE(results[i]["id"], expected[i]["id"]);
        QCOMPARE(results[i]["success"].get<bool>(), false);
        QCOMPARE(toQString(results[i]["message"].get<std::string>()), toQString(messages[i]));
    }
}

// The class with Q_OBJECT lives in this source file, so the moc output has to be included below,
// after the class is declared.
QTEST_GUILESS_MAIN(TestBabyCastDiscovery)
#include "tst_baby_cast_discovery.moc"
