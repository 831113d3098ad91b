/*
 * Feeds fixed inputs to the static functions behind a scan, with no network and mostly through
 * data tables. The parsing rules turn mDNS and SSDP text into names and fields. The key rule then
 * decides which targets are the same device, and the preference rule which of two twins stays. The
 * merge test runs these last two together on three lists, one per kind, and checks the sorted
 * outcome.
 */
#include <QtTest>

#include "services/casting/baby_cast_service.h"
#include "services/casting/dlna_target_search.h"
#include "services/casting/mdns_target_search.h"

using TextMap = QHash<QString, QString>;

// The pure rules of a scan: instance-name cleaning, TXT and SSDP parsing, friendly names, de-duplication keys,
// which twin is kept, and the joined, sorted result.
class TestCastDiscoveryRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kindLabelsByIndex();
    void cleanMdnsName_data();
    void cleanMdnsName();
    void parseTxt_data();
    void parseTxt();
    void parseSsdpHeaders();
    void searchAnswers_data();
    void searchAnswers();
    void friendlyName_data();
    void friendlyName();
    void dedupeKey_data();
    void dedupeKey();
    void preferTarget_data();
    void preferTarget();
    void mergeJoinsDedupesAndSorts();
};

namespace {

// Video follows from the kind here: on for Google Cast and AirPlay, off for DLNA. Tests that need
// an audio-only AirPlay target switch it off afterwards.
BabyCastTarget makeTarget(const QString &id, const QString &name, BabyCastKind kind, const QString &host, int port)
{
    BabyCastTarget target;
    target.id = id;
    target.name = name;
    target.kind = kind;
    target.host = host;
    target.port = port;
    target.video = kind != BabyCastKind::dlna;
    return target;
}

// Reduces a list to its ids, so that one comparison covers which targets were kept and in what
// order.
QStringList ids(const BabyCastTargetList &targets)
{
    QStringList result;
    for (const BabyCastTarget &target : targets)
        result.append(target.id);
    return result;
}

} // namespace

void TestCastDiscoveryRules::kindLabelsByIndex()
{
    QCOMPARE(babyCastKindLabel(0), QStringLiteral("Google Cast"));
    QCOMPARE(babyCastKindLabel(1), QStringLiteral("AirPlay"));
    QCOMPARE(babyCastKindLabel(2), QStringLiteral("DLNA / UPnP"));
    // An index outside the known kinds falls back to the DLNA label.
    QCOMPARE(babyCastKindLabel(7), QStringLiteral("DLNA / UPnP"));
    QCOMPARE(babyCastKindLabel(BabyCastKind::airPlay), QStringLiteral("AirPlay"));
    QCOMPARE(babyCastKindName(BabyCastKind::googleCast), QStringLiteral("googleCast"));
    QCOMPARE(babyCastKindName(BabyCastKind::dlna), QStringLiteral("dlna"));
}

void TestCastDiscoveryRules::cleanMdnsName_data()
{
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("cast, with domain") << "Chromecast-1a2b._googlecast._tcp.local"
                                       << "Chromecast-1a2b";
    // The service suffix is matched without regard to case, and one final dot is allowed after it,
    // with or without the domain.
    QTest::newRow("suffix in any case, final dot") << "Living Room._AirPlay._TCP.local."
                                                   << "Living Room";
    QTest::newRow("suffix without domain") << "Den._raop._tcp"
                                           << "Den";
    QTest::newRow("suffix and one dot") << "Den._raop._tcp."
                                        << "Den";
    // The part before the @ goes only when it is hexadecimal, as in this twelve-digit prefix.
    // "Speaker@Den" below keeps its prefix, since there the @ belongs to the name.
    QTest::newRow("hex device prefix") << "A1B2C3D4E5F6@Kitchen._raop._tcp.local"
                                       << "Kitchen";
    // The doubled backslash puts a literal \032 into the input, the DNS escape in decimal for
    // character 32, a space.
    QTest::newRow("escaped spaces") << "Kids\\032Room._raop._tcp.local"
                                    << "Kids Room";
    QTest::newRow("prefix that is not hex stays") << "Speaker@Den"
                                                  << "Speaker@Den";
    QTest::newRow("other service types stay") << "Printer._ipp._tcp.local"
                                              << "Printer._ipp._tcp.local";
    // The suffix is removed only at the very end of the name, so one in the middle is left as part
    // of it.
    QTest::newRow("suffix only at the end") << "TV._raop._tcp.local.copy"
                                            << "TV._raop._tcp.local.copy";
    // Trimming has to come after the suffix is cut and the escape decoded. Cutting leaves "  Den
    // \032", decoding turns the escape into a space, and only then can both ends be trimmed to
    // "Den".
    QTest::newRow("trimmed") << "  Den \\032._googlecast._tcp"
                             << "Den";
}

void TestCastDiscoveryRules::cleanMdnsName()
{
    QFETCH(QString, instance);
    QFETCH(QString, cleaned);
    QCOMPARE(MdnsTargetSearch::_cleanMdnsName(instance), cleaned);
}

void TestCastDiscoveryRules::parseTxt_data()
{
    QTest::addColumn<QList<QByteArray>>("texts");
    QTest::addColumn<TextMap>("pairs");
    QTest::newRow("one key per string") << QList<QByteArray> { "fn=Nursery TV", "md=Chromecast" }
                                        << TextMap { { "fn", "Nursery TV" }, { "md", "Chromecast" } };
    // One string may carry several pairs, split at a comma, a semicolon or a zero byte. The length
    // of 19 is given because the literal holds a zero byte, at which QByteArray would otherwise
    // stop: 14 bytes before it, the byte itself and 4 after.
    QTest::newRow("separators inside a string")
        << QList<QByteArray> { QByteArray("fn=A,md=B;ca=1\0rs=x", 19) }
        << TextMap { { "fn", "A" }, { "md", "B" }, { "ca", "1" }, { "rs", "x" } };
    // "=bogus" has no key and "flag" has no equals sign, so neither gives a pair. Of two strings
    // with the same key the later one counts.
    QTest::newRow("no key, no equals sign, later wins")
        << QList<QByteArray> { "=bogus", "flag", "fn=First", "fn=Second" } << TextMap { { "fn", "Second" } };
    // Only the first equals sign separates key from value.
    QTest::newRow("value keeps further equals signs") << QList<QByteArray> { "u=a=b" } << TextMap { { "u", "a=b" } };
    QTest::newRow("empty value") << QList<QByteArray> { "fn=" } << TextMap { { "fn", "" } };
    QTest::newRow("UTF-8") << QList<QByteArray> { "fn=Kinderzimmer \xc3\xb6" }
                           << TextMap { { "fn", QStringLiteral("Kinderzimmer \u00f6") } };
}

void TestCastDiscoveryRules::parseTxt()
{
    QFETCH(QList<QByteArray>, texts);
    // The TextMap alias is needed here: a comma inside QHash<QString, QString> would split the
    // type into two macro arguments.
    QFETCH(TextMap, pairs);
    QCOMPARE(MdnsTargetSearch::_parseTxt(texts), pairs);
}

void TestCastDiscoveryRules::parseSsdpHeaders()
{
    // Header names are stored in lower case and values trimmed. The second server line replaces
    // the first despite the different case, the empty ext value is kept, and the line without a
    // name is dropped. Only the first colon separates, so the address keeps its own colons.
    const QString answer = QStringLiteral("HTTP/1.1 200 OK\r\n"
                                          "Location:  http://10.0.0.5:49152/desc.xml \r\n"
                                          "SERVER: Linux/6.1 UPnP/1.0\r\n"
                                          "ext:\r\n"
                                          ": no name\r\n"
                                          "server: Second/2.0\r\n"
                                          "\r\n");
    const TextMap expected { { "location", "http://10.0.0.5:49152/desc.xml" }, { "server", "Second/2.0" },
        { "ext", "" } };
    QCOMPARE(DlnaTargetSearch::_parseSsdpHeaders(answer), expected);
}

void TestCastDiscoveryRules::searchAnswers_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("answer");
    QTest::newRow("answer") << QByteArray("HTTP/1.1 200 OK\r\nST: x\r\n\r\n") << true;
    // Neither the case of the protocol name, the minor version nor a missing reason phrase
    // matters; what counts is a status of exactly 200.
    QTest::newRow("lower case, no reason") << QByteArray("http/1.0 200\r\n") << true;
    QTest::newRow("status line only") << QByteArray("HTTP/1.1 200 OK") << true;
    QTest::newRow("error status") << QByteArray("HTTP/1.1 404 Not Found\r\n") << false;
    // Guards against matching 200 as a mere prefix of the status.
    QTest::newRow("status 2000") << QByteArray("HTTP/1.1 2000 OK\r\n") << false;
    // Devices also announce themselves with NOTIFY requests, which are not replies to a search
    // even though they use the same header format.
    QTest::newRow("notification") << QByteArray("NOTIFY * HTTP/1.1\r\nNTS: ssdp:alive\r\n") << false;
    // The explicit length keeps the zero byte and the text after it in the datagram: 2 bytes, the
    // zero and 7 letters make 10.
    QTest::newRow("noise") << QByteArray("\xff\xfe\x00garbage", 10) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestCastDiscoveryRules::searchAnswers()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, answer);
    QCOMPARE(DlnaTargetSearch::isSearchAnswer(datagram), answer);
}

void TestCastDiscoveryRules::friendlyName_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("name"); // empty: none
    QTest::newRow("plain") << "<root><device><friendlyName>Living Room</friendlyName></device></root>"
                           << "Living Room";
    // The opening and closing tags may even differ in case from each other; line breaks and spaces
    // around the name are removed.
    QTest::newRow("any case, trimmed") << "<FRIENDLYNAME>\n  Den TV  </friendlyname>"
                                       << "Den TV";
    QTest::newRow("first of two") << "<friendlyName>One</friendlyName><friendlyName>Two</friendlyName>"
                                  << "One";
    QTest::newRow("missing") << "<root><modelName>Box</modelName></root>"
                             << "";
    QTest::newRow("blank") << "<friendlyName>   </friendlyName>"
                           << "";
    // Without a closing tag no name is returned, so a description that was cut short does not
    // yield half a name.
    QTest::newRow("unclosed") << "<root><friendlyName>Half"
                              << "";
    QTest::newRow("markup inside") << "<friendlyName><b>x</b></friendlyName>"
                                   << "";
}

void TestCastDiscoveryRules::friendlyName()
{
    QFETCH(QString, description);
    QFETCH(QString, name);
    // A missing name is turned into an empty string to fit the table, so this comparison does not
    // tell "no name" from an empty one.
    QCOMPARE(DlnaTargetSearch::friendlyNameIn(description).value_or(QString()), name);
}

void TestCastDiscoveryRules::dedupeKey_data()
{
    QTest::addColumn<BabyCastTarget>("target");
    QTest::addColumn<QString>("key");
    auto withLocation = [](const QString &location) {
        BabyCastTarget target = makeTarget("dlna:x", "Box", BabyCastKind::dlna, "10.0.0.9", 1900);
        target.location = location;
        return target;
    };
    // With a usable location the key is its host and port, and the path is left out. Two
    // descriptions served from the same host and port therefore count as one device.
    QTest::newRow("location with port") << withLocation("http://10.0.0.5:49152/desc.xml")
                                        << "dlna:location:10.0.0.5:49152";
    // A missing port is filled in from the scheme, 80 for http and 443 for https, so that a URL
    // with the default port written out gets the same key as one without it.
    QTest::newRow("http default port, host in lower case")
        << withLocation("http://Renderer.LAN/desc.xml") << "dlna:location:renderer.lan:80";
    QTest::newRow("https default port") << withLocation("https://10.0.0.5/d.xml") << "dlna:location:10.0.0.5:443";
    // A location from which no host can be read goes into the key whole.
    QTest::newRow("location without a host") << withLocation("uuid:abc") << "dlna:location:uuid:abc";
    QTest::newRow("empty location counts as none") << withLocation("") << "dlna:10.0.0.9:1900:box";
    // Without a location the key joins kind, host, port and name. The name is trimmed, put in
    // lower case and each run of spaces or tabs becomes one space, so twins that differ only in
    // spelling meet.
    QTest::newRow("host, port and normalised name") << makeTarget("googleCast:x", "  Nursery \t  TV ",
        BabyCastKind::googleCast, "TV.Local", 8009) << "googleCast:tv.local:8009:nursery tv";
}

void TestCastDiscoveryRules::dedupeKey()
{
    QFETCH(BabyCastTarget, target);
    QFETCH(QString, key);
    QCOMPARE(BabyCastService::_targetDedupeKey(target), key);
}

void TestCastDiscoveryRules::preferTarget_data()
{
    QTest::addColumn<BabyCastTarget>("kept");
    QTest::addColumn<BabyCastTarget>("candidate");
    QTest::addColumn<bool>("candidateWins");
    // The targets below are variations of this one, so that a row shows which field decides. The
    // fields are weighed in the order direct cast ready, video, location, model, and a later field
    // counts only when the earlier ones are equal.
    const BabyCastTarget plain = makeTarget("airPlay:a", "TV", BabyCastKind::airPlay, "10.0.0.5", 7000);
    BabyCastTarget audio = plain;
    audio.id = "airPlay:b";
    audio.video = false;
    BabyCastTarget audioWithModel = audio;
    audioWithModel.model = "AppleTV6,2";
    BabyCastTarget ready = plain;
    ready.id = "airPlay:c";
    ready.directCastReady = true;
    BabyCastTarget located = plain;
    located.id = "airPlay:d";
    located.location = "http://10.0.0.5/d.xml";
    BabyCastTarget modelled = plain;
    modelled.id = "airPlay:e";
    modelled.model = "M1";
    BabyCastTarget locatedAndModelled = located;
    locatedAndModelled.model = "M1";

    QTest::newRow("direct cast ready wins") << plain << ready << true;
    QTest::newRow("direct cast ready is kept") << ready << plain << false;
    QTest::newRow("video wins") << audio << plain << true;
    // Video outranks the model: the candidate has a model and the kept one has none, yet it loses
    // for being audio only.
    QTest::newRow("video is kept against a model") << plain << audioWithModel << false;
    QTest::newRow("location wins") << plain << located << true;
    QTest::newRow("location is kept") << located << plain << false;
    QTest::newRow("model wins") << plain << modelled << true;
    // Both have a model, but only the kept one has a location, so the candidate brings nothing
    // better.
    QTest::newRow("nothing better: the kept one") << locatedAndModelled << modelled << false;
    // On a full tie the kept target stays, which makes the first one found win.
    QTest::newRow("equal: the kept one") << plain << BabyCastTarget(plain) << false;
}

void TestCastDiscoveryRules::preferTarget()
{
    QFETCH(BabyCastTarget, kept);
    QFETCH(BabyCastTarget, candidate);
    QFETCH(bool, candidateWins);
    const BabyCastTarget &chosen = BabyCastService::_preferTarget(kept, candidate);
    // Compares addresses, not values: the function returns a reference to one of its arguments,
    // and in the row with equal targets only the address shows which one was chosen.
    QCOMPARE(&chosen, candidateWins ? &candidate : &kept);
}

void TestCastDiscoveryRules::mergeJoinsDedupesAndSorts()
{
    BabyCastTarget nursery
        = makeTarget("googleCast:Chromecast-1", "Nursery TV - Chromecast", BabyCastKind::googleCast, "10.0.0.5", 8009);
    // Same host and port, and a name that differs only in case and spacing, so the key is the same
    // as for the first one. The model makes this later twin win.
    BabyCastTarget nurseryAgain = nursery;
    nurseryAgain.id = "googleCast:Chromecast-1-renamed";
    nurseryAgain.name = "nursery  tv - chromecast";
    nurseryAgain.model = "Chromecast";
    BabyCastTarget apple
        = makeTarget("airPlay:Living Room._airplay._tcp.local", "Living Room", BabyCastKind::airPlay, "10.0.0.6", 7000);
    // An audio service announced by the same device under the same name, host and port. The entry
    // with video is kept over it.
    BabyCastTarget appleAudio = apple;
    appleAudio.id = "airPlay:A1B2C3D4E5F6@Living Room._raop._tcp.local";
    appleAudio.video = false;
    BabyCastTarget kitchen = makeTarget("airPlay:Kitchen", "kitchen", BabyCastKind::airPlay, "10.0.0.7", 7000);
    kitchen.video = false;
    BabyCastTarget renderer
        = makeTarget("dlna:http://10.0.0.8:80/a.xml", "Bedroom", BabyCastKind::dlna, "10.0.0.8", 1900);
    renderer.location = "http://10.0.0.8:80/a.xml";
    BabyCastTarget rendererAgain = renderer;
    rendererAgain.id = "dlna:http://10.0.0.8/b.xml"; // same host and (default) port
    rendererAgain.location = "http://10.0.0.8/b.xml";
    // A DLNA device named like the Chromecast is a different kind: both stay.
    BabyCastTarget namesake
        = makeTarget("dlna:uuid:n", "Nursery TV - Chromecast", BabyCastKind::dlna, "10.0.0.5", 8009);
    BabyCastTarget zebra = makeTarget("dlna:uuid:z", "Zebra", BabyCastKind::dlna, "10.0.0.9", 1900);
    BabyCastTarget upper = makeTarget("dlna:uuid:u", "ATTIC", BabyCastKind::dlna, "10.0.0.10", 1900);

    // Ten targets go in and seven come out, since three pairs share a key. Both renderer entries
    // have a location and neither a model, so the first stays. The list is sorted by name across
    // the kinds without regard to case, which puts "ATTIC" first and "kitchen" before "Living
    // Room".
    const BabyCastTargetList merged = BabyCastService::_mergeTargets(
        { nursery, nurseryAgain }, { apple, kitchen, appleAudio }, { zebra, renderer, rendererAgain, namesake, upper });
    QCOMPARE(ids(merged),
        (QStringList { "dlna:uuid:u", "dlna:http://10.0.0.8:80/a.xml", "airPlay:Kitchen",
            "airPlay:Living Room._airplay._tcp.local", "googleCast:Chromecast-1-renamed", "dlna:uuid:n",
            "dlna:uuid:z" }));
    QCOMPARE(merged.at(4).model, std::optional<QString>(QStringLiteral("Chromecast"))); // the twin with a model
    // The AirPlay entry that was kept is the one with video, not its audio twin.
    QVERIFY(merged.at(3).video);
}

QTEST_GUILESS_MAIN(TestCastDiscoveryRules)
#include "tst_cast_discovery_rules.moc"
