/*
 * Feeds hand-made input straight into two parts of the LAN server, without sockets. The metadata
 * tests compare the cleaned JSON as dumped text, so the order of the remaining keys is checked
 * along with their values. The limiter tests replace the clock with a local variable, which lets
 * them stand exactly on a window's edge instead of waiting for it. Counts, window ends and the
 * number of keys are then read back from the limiter.
 */
#include <QtTest>

#include "services/local_network/lan_rate_limiter.h"
#include "services/local_network/lan_viewer_metadata.h"

// The LAN server's metadata cleaning and rate windows on their own, where every case can be set up exactly.
class TestLanServerParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void metadataIsCleaned_data();
    void metadataIsCleaned();
    void rateWindowsCountRefusalsAndReopenAtTheirEnd();
    void expiredWindowsArePrunedOnlyAbove512Keys_data();
    void expiredWindowsArePrunedOnlyAbove512Keys();
};

namespace {

// JSON goes through a function: moc misreads some raw strings inside macro arguments.
Json parsedJson(const char *text)
{
    return Json::parse(text);
}

// Two entries more than the cleaner keeps. Insertion order matters here: a map sorted by key would
// put k10 right after k1, and a different sixteen would survive.
Json eighteenEntries()
{
    Json metadata = Json::object();
    for (int i = 1; i <= 18; ++i)
        metadata["k" + std::to_string(i)] = i;
    return metadata;
}

} // namespace

void TestLanServerParts::metadataIsCleaned_data()
{
    QTest::addColumn<Json>("metadata");
    QTest::addColumn<QString>("cleaned");

    QTest::newRow("not a map") << parsedJson(R"([{"a":1}])") << "{}";
    QTest::newRow("null") << Json() << "{}";
    QTest::newRow("18 entries keep the first 16") << eighteenEntries()
        << R"({"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,"k11":11,"k12":12,)"
           R"("k13":13,"k14":14,"k15":15,"k16":16})";
    QTest::newRow("prototype keys and long keys are dropped")
        << Json { { "constructor", "x" }, { "__proto__", "y" }, { std::string(65, 'k'), "long" },
                  { std::string(64, 'k'), "kept" } }
        << QStringLiteral(R"({"%1":"kept"})").arg(QString(64, QLatin1Char('k')));
    // A text that cleans down to nothing keeps its key with an empty value, as "a" does. Spaces
    // inside a text stay as they are.
    QTest::newRow("control characters removed, then trimmed")
        << Json { { "deviceName", "\tPhone\x07 " }, { "a", "\x01\x7F" }, { "b", "  two  words " },
                  { "c", "line\nbreak" } }
        << R"({"deviceName":"Phone","a":"","b":"two  words","c":"linebreak"})";
    // The emoji takes two UTF-16 units, so the model has 127 + 2 = 129. A cut at 128 would leave
    // half a pair, so the result ends at 127.
    QTest::newRow("texts cut at 128 characters, never inside a surrogate pair")
        << Json { { "deviceName", std::string(30000, 'n') },
                  { "deviceModel", std::string(127, 'm') + "\xF0\x9F\x98\x80" } }
        << QStringLiteral(R"({"deviceName":"%1","deviceModel":"%2"})")
               .arg(QString(128, QLatin1Char('n')), QString(127, QLatin1Char('m')));
    QTest::newRow("numbers and booleans kept, null, lists and maps dropped")
        << parsedJson(R"({"i":3,"d":1.5,"z":0.0,"t":true,"n":null,"l":["x"],"m":{"a":1},"s":"ok"})")
        << R"({"i":3,"d":1.5,"z":0.0,"t":true,"s":"ok"})";
    // Fifteen nulls and "sixteenth" use up the sixteen places although the nulls are dropped, so
    // "seventeenth" is out of reach.
    QTest::newRow("skipped entries still count towards 16")
        << [] {
               Json metadata = Json::object();
               for (int i = 1; i <= 15; ++i)
                   metadata["skip" + std::to_string(i)] = nullptr;
               metadata["sixteenth"] = "in";
               metadata["seventeenth"] = "out";
               return metadata;
           }()
        << R"({"sixteenth":"in"})";
}

void TestLanServerParts::metadataIsCleaned()
{
    QFETCH(Json, metadata);
    QTEST(dumpJson(LanViewerMetadata::clean(metadata)), "cleaned");
}

void TestLanServerParts::rateWindowsCountRefusalsAndReopenAtTheirEnd()
{
    qint64 now = 5000;
    LanRateLimiter limiter;
    // The limiter reads now through this reference, so assigning to the variable moves its time.
    // now is declared first and therefore outlives the limiter.
    limiter.setClock([&now] { return now; });
    for (int i = 1; i <= 8; ++i)
        QVERIFY(limiter.allow(QStringLiteral("http:a"), 8));
    QVERIFY(!limiter.allow(QStringLiteral("http:a"), 8));
    now = 5999;
    // One millisecond before the end the window is still shut. This refusal counts too: 8 allowed
    // + 2 refused = 10, while the end stays at 5000 + 1000 = 6000.
    QVERIFY(!limiter.allow(QStringLiteral("http:a"), 8));
    QCOMPARE(limiter.bucket(QStringLiteral("http:a")).count, 10);
    QCOMPARE(limiter.bucket(QStringLiteral("http:a")).windowEnd, qint64(6000));
    QVERIFY(limiter.allow(QStringLiteral("http:b"), 8)); // another key has its own window
    // The end itself already belongs to the next window, which this call opens: count 1, end 6000
    // + 1000 = 7000.
    now = 6000;
    QVERIFY(limiter.allow(QStringLiteral("http:a"), 8));
    QCOMPARE(limiter.bucket(QStringLiteral("http:a")).count, 1);
    QCOMPARE(limiter.bucket(QStringLiteral("http:a")).windowEnd, qint64(7000));
}

void TestLanServerParts::expiredWindowsArePrunedOnlyAbove512Keys_data()
{
    QTest::addColumn<int>("oldKeys");
    QTest::addColumn<int>("keysAfter");
    // The test adds oldKeys - 1 old windows, then "live" and "new": 510 + 2 = 512 keys all stay,
    // but 511 + 2 = 513 is over the limit and leaves just those two.
    QTest::newRow("512 with the new one: all kept") << 511 << 512;
    QTest::newRow("513 with the new one: ended windows pruned") << 512 << 2;
}

void TestLanServerParts::expiredWindowsArePrunedOnlyAbove512Keys()
{
    QFETCH(int, oldKeys);
    QFETCH(int, keysAfter);
    qint64 now = 0;
    LanRateLimiter limiter;
    limiter.setClock([&now] { return now; });
    for (int i = 0; i < oldKeys - 1; ++i)
        limiter.allow(QStringLiteral("old:%1").arg(i), 8);
    now = 500;
    limiter.allow(QStringLiteral("live"), 8); // still open when the others have ended
    now = 1000; // the old windows have ended, "live" has not
    QVERIFY(limiter.allow(QStringLiteral("new"), 8));
    QCOMPARE(limiter.bucketCount(), qsizetype(keysAfter));
    QCOMPARE(limiter.bucket(QStringLiteral("live")).count, 1);
}

QTEST_GUILESS_MAIN(TestLanServerParts)
#include "tst_lan_server_parts.moc"
