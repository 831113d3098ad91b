#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QtTest>

#include "models/json_support.h"
#include "services/casting/casting_responders.h"
#include "support/test_lan.h"
#include "support/test_paths.h"

// The casting sheet on a test LAN: the zeroconf and media-renderer stand-ins of the casting service's tests on two
// hosts, the sheet (cast_sheet_driver) on a third. It lists what it found with the fixed kind names and media
// tooltips, preselects nothing when no target casts directly, and shows one result per target.
class TestCastSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sheetListsTargetsAndShowsOneResultEach();
};

namespace {

CastingResponder startResponder(const TestLan &lan, int host, const char *script)
{
    return startCastingResponder(lan, host, sourcePath(QStringLiteral("tests/services/casting/")) + QLatin1String(script));
}

QString text(const Json &value)
{
    return toQString(value.get<std::string>());
}

} // namespace

void TestCastSheet::sheetListsTargetsAndShowsOneResultEach()
{
    if (geteuid() != 0)
        QSKIP("test hosts need root (run through scripts/test.sh)");
    TestLan lan(3);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    const auto mdns = startResponder(lan, 1, "mdns_responder.py");
    QVERIFY(mdns);
    const auto ssdp = startResponder(lan, 2, "ssdp_responder.py");
    QVERIFY(ssdp);

    const QString shots = screenshotFolder(QStringLiteral("streaming"));
    QDir().mkpath(shots);
    // The sheet draws off screen: the test host has no display of its own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    std::unique_ptr<QProcess> driver(
        lan.start(0, testProgramPath(QStringLiteral("cast_sheet_driver")), { shots }));
    QVERIFY(driver->waitForFinished(120000));
    QVERIFY2(driver->exitCode() == 0, driver->readAllStandardError().constData());
    const Json output = parseJsonObject(driver->readAllStandardOutput());

    QCOMPARE(output["scanningAtFirst"].get<bool>(), true);
    QCOMPARE(output["receiverNoteShown"].get<bool>(), true);
    const Json &targets = output["targets"];
    QStringList names;
    QHash<QString, Json> byName;
    for (const Json &target : targets) {
        names.append(text(target["name"]));
        byName.insert(names.last(), target);
        QCOMPARE(target["checked"].get<bool>(), false);
        QCOMPARE(text(target["audioTooltip"]), QStringLiteral("Audio supported"));
    }
    QCOMPARE(names,
        QStringList({ "Bare/1.0", "Bedroom Speaker", "FileBox/1.0", "GoneBox/1.0", "Google Home", "Kitchen",
            "Living Room TV", "NamelessBox/1.0", "Nursery TV - Chromecast", "urn:schemas-upnp-org:device:MediaRenderer:1" }));
    QCOMPARE(output["rowsShown"].get<int>(), int(names.size()));
    // Nothing casts directly without a receiver: nothing is picked and the cast button waits for a pick.
    QCOMPARE(output["canCastAtFirst"].get<bool>(), false);

    QCOMPARE(text(byName["Bedroom Speaker"]["subtitle"]),
        QStringLiteral("DLNA / UPnP - Linux/6.1 UPnP/1.0 Renderer/2.0 - audio only - Manual casting only"));
    QCOMPARE(text(byName["Nursery TV - Chromecast"]["subtitle"]),
        QStringLiteral("Google Cast - Chromecast - audio + video - Manual casting only"));
    // A target without a model: three parts.
    QCOMPARE(text(byName["Kitchen"]["subtitle"]), QStringLiteral("AirPlay - audio only - Manual casting only"));
    QCOMPARE(text(byName["Living Room TV"]["subtitle"]), QStringLiteral("AirPlay - audio + video - Manual casting only"));
    QCOMPARE(text(byName["Living Room TV"]["videoTooltip"]), QStringLiteral("Video supported"));
    QCOMPARE(text(byName["Kitchen"]["videoTooltip"]), QStringLiteral("Video unavailable"));

    QCOMPARE(output["castingWhileCasting"].get<bool>(), true);
    const Json &results = output["results"];
    QCOMPARE(int(results.size()), int(names.size()));
    QCOMPARE(output["resultRows"].get<int>(), int(names.size()));
    const QString audioOnly = QStringLiteral(" supports audio media, but Velmora does not yet expose a DLNA/RAOP audio "
                                             "stream. Use screen mirroring, a browser viewer, or a future audio/HLS gateway.");
    const QString noReceiver = QStringLiteral("Google Cast needs a registered Velmora receiver app id. Build with "
                                              "TAVRIN_CAST_APP_ID to enable direct casting.");
    for (int i = 0; i < int(results.size()); ++i) {
        QCOMPARE(text(results[i]["name"]), names.at(i));
        QCOMPARE(results[i]["success"].get<bool>(), false);
    }
    QCOMPARE(text(results[1]["message"]), QStringLiteral("DLNA / UPnP") + audioOnly);
    QCOMPARE(text(results[4]["message"]), noReceiver);
    QCOMPARE(text(results[5]["message"]), QStringLiteral("AirPlay") + audioOnly);
    // No Cast session opened: no stop button.
    QCOMPARE(output["stopShown"].get<bool>(), false);
    QCOMPARE(text(output["copied"]), QStringLiteral("http://10.0.0.9:8080/watch/s1?code=c"));
}

QTEST_GUILESS_MAIN(TestCastSheet)
#include "tst_cast_sheet.moc"
