/*
 * Checks how a BabyMonitorSettings record is built from JSON, written back and copied with
 * changes. Reading repairs some values by clamping, rounding, trimming or falling back to a
 * default, and refuses others with JsonTypeError; two data tables hold these cases apart. Most
 * checks compare dumped text instead of parsed values, so key order and the difference between 1
 * and 1.0 count as well. The default JSON and the populated record at the top are the shared
 * references, and copyWith() is tested as the path on which no reading rule applies.
 */
#include <limits>

#include <QtTest>

#include "models/baby_monitor_settings.h"

namespace {

// Apart from customStreamingServerType, each field differs from its default, so one that is lost
// in writing or reading comes back as the default and breaks the comparison. The values must also
// pass the reading rules unchanged: port 9000 is in range, the password has between 8 and 63
// characters, and 60 is an accepted record length. Keep to this when adding a field.
BabyMonitorSettings::Fields populatedFields()
{
    // Designated initializers have to follow the order in which Fields declares its members, so a
    // new field goes in at its declared place.
    return { .babyName = QStringLiteral("Mira"),
        .soundSensitivity = 0.3,
        .motionSensitivity = 1.0,
        .backgroundAudio = false,
        .nightMode = true,
        .whiteNoise = true,
        .lullaby = true,
        .selectedLullabyId = QStringLiteral("u1"),
        .lullabyVolume = 0.2,
        .streamQuality = QStringLiteral("high"),
        .showQualityOverlay = true,
        .showTimeOverlay = false,
        .requireViewerApproval = false,
        .nightLightMode = QStringLiteral("screen"),
        .nightLightBrightness = 0.5,
        .nightLightColor = 0xFF102030,
        .recentNightLightColors = { 0xFF102030, 4294967295, 0 },
        .streamVideoSettings = StreamVideoSettings({ .rotationQuarterTurns = 1, .brightness = 1.25 }),
        .cloudStreaming = false,
        .localNetworkStreaming = true,
        .directConnectionStreaming = true,
        .localNetworkPort = 9000,
        .directConnectionSsid = QStringLiteral("Velmora-1234abcd"),
        .directConnectionPassword = QStringLiteral("Velmora-0123456789abcdef"),
        .customStreamingServerEnabled = true,
        .customStreamingServerStreaming = true,
        .customStreamingServerType = QStringLiteral("mediamtx"),
        .customStreamingPublishUrl = QStringLiteral("https://media.example.test/live/whip"),
        .customStreamingPlaybackUrl = QStringLiteral("https://media.example.test/live/"),
        .customStreamingBearerToken = QStringLiteral("secret-token"),
        .customStreamingUseSsl = false,
        .customStreamingLowLatency = false,
        .watchDisplayMode = QStringLiteral("metersOnly"),
        .watchShowSoundMeter = false,
        .watchShowMotionMeter = false,
        .watchShowBattery = false,
        .watchShowQuality = true,
        .watchShowTime = false,
        .watchKeepScreenAwake = false,
        .watchHighContrast = false,
        .youtubeVideoHistory = { QStringLiteral("abc"), QStringLiteral("def") },
        .captureStorageMode = QStringLiteral("custom"),
        .captureStorageDirectory = QStringLiteral(" /media/captures "),
        .maxRecordLengthMinutes = 60 };
}

// Compared as text, so the order of the keys and the form of the numbers are part of the
// expectation: 1.0 may not become 1. The adjacent raw literals join without any space between
// them, as in compact JSON.
const char kDefaultJson[]
    = R"({"babyName":"Baby","soundSensitivity":0.65,"motionSensitivity":0.55,"backgroundAudio":true,)"
      R"("nightMode":false,"whiteNoise":false,"lullaby":false,"selectedLullabyId":"default_lullaby",)"
      R"("lullabyVolume":0.65,"streamQuality":"balanced","showQualityOverlay":false,"showTimeOverlay":true,)"
      R"("requireViewerApproval":true,"nightLightMode":"flashlight","nightLightBrightness":0.85,)"
      R"("nightLightColor":4294967295,"recentNightLightColors":[],"streamVideoSettings":{"rotationQuarterTurns":0,)"
      R"("flipHorizontal":false,"flipVertical":false,"brightness":1.0,"contrast":1.0,"saturation":1.0,)"
      R"("motionRegionLeft":0.0,"motionRegionTop":0.0,"motionRegionWidth":1.0,"motionRegionHeight":1.0,)"
      R"("dangerZoneEnabled":false,"dangerZones":[],"enablePinchZoom":true,"cameraZoom":1.0,"cameraFocusX":0.5,)"
      R"("cameraFocusY":0.5},"cloudStreaming":true,"localNetworkStreaming":false,"directConnectionStreaming":false,)"
      R"("localNetworkPort":8787,"directConnectionSsid":"","directConnectionPassword":"",)"
      R"("customStreamingServerEnabled":false,"customStreamingServerStreaming":false,)"
      R"("customStreamingServerType":"mediamtx","customStreamingPublishUrl":"","customStreamingPlaybackUrl":"",)"
      R"("customStreamingBearerToken":"","customStreamingUseSsl":true,"customStreamingLowLatency":true,)"
      R"("watchDisplayMode":"videoAndMeters","watchShowSoundMeter":true,"watchShowMotionMeter":true,)"
      R"("watchShowBattery":true,"watchShowQuality":false,"watchShowTime":true,"watchKeepScreenAwake":true,)"
      R"("watchHighContrast":true,"youtubeVideoHistory":[],"captureStorageMode":"automatic",)"
      R"("captureStorageDirectory":"","maxRecordLengthMinutes":10})";

// Makes a run of exactly count characters, so that rows can sit right on a length limit or one
// past it.
QByteArray repeated(char c, int count)
{
    return QByteArray(count, c);
}

} // namespace

// Qt Test calls the slot with the _data suffix first and then runs the slot of the same name once
// for each row, so the two must keep matching names.
class TestBabyMonitorSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultRecord();
    void populatedRoundTrip();
    void preferenceFormBlanksCredentials();
    void readingRules_data();
    void readingRules();
    void wrongTypesFailTheRead_data();
    void wrongTypesFailTheRead();
    void nonFiniteNumbersRefused();
    void copyWithReplacesAsGiven();
};

void TestBabyMonitorSettings::defaultRecord()
{
    QCOMPARE(dumpJson(BabyMonitorSettings().toJson()), QString::fromLatin1(kDefaultJson));
    // An empty object is a valid record: each missing key takes its default.
    QCOMPARE(BabyMonitorSettings::fromJson(Json::object()), BabyMonitorSettings());
    // Counts only the top-level keys, so streamVideoSettings is one however many it holds. A new
    // field changes this number, the one in preferenceFormBlanksCredentials() and kDefaultJson.
    QCOMPARE(BabyMonitorSettings().toJson().size(), size_t(44));
}

void TestBabyMonitorSettings::populatedRoundTrip()
{
    const BabyMonitorSettings value(populatedFields());
    // The record goes through text and is parsed again, so a number that changes its form in the
    // dump is noticed too.
    const Json written = parseJsonObject(dumpJson(value.toJson()));
    QCOMPARE(BabyMonitorSettings::fromJson(written), value);
    // Reals stay reals and integers stay integers in the text.
    QVERIFY(written.at("motionSensitivity").is_number_float());
    QVERIFY(written.at("localNetworkPort").is_number_integer());
    QVERIFY(written.at("nightLightColor").is_number_integer());
    // 0xFF102030 is 4279246896 in decimal. Both it and 4294967295 are above the signed 32-bit
    // maximum of 2147483647, so colours must not pass through a 32-bit int. The 0 shows that a
    // zero entry is kept.
    QCOMPARE(dumpJson(written.at("recentNightLightColors")), QStringLiteral("[4279246896,4294967295,0]"));
}

void TestBabyMonitorSettings::preferenceFormBlanksCredentials()
{
    const BabyMonitorSettings value(populatedFields());
    const Json stored = value.toPreferenceJson();
    // The two credentials are blanked, not removed, so this form has as many keys as the full one.
    QCOMPARE(stored.size(), size_t(44));
    QCOMPARE(stored.at("directConnectionPassword"), Json(""));
    QCOMPARE(stored.at("customStreamingBearerToken"), Json(""));
    const QString text = dumpJson(stored);
    // Searches the whole text, so a credential copied under some other key would be found as well.
    // This needs non-empty credentials in populatedFields(), since an empty text is contained in
    // every text.
    QVERIFY(!text.contains(value.directConnectionPassword()));
    QVERIFY(!text.contains(value.customStreamingBearerToken()));
    // Everything else is the full form.
    Json full = value.toJson();
    // Assigning to an existing key replaces its value in place, so the order of the keys stays
    // comparable.
    full["directConnectionPassword"] = "";
    full["customStreamingBearerToken"] = "";
    QCOMPARE(dumpJson(stored), dumpJson(full));
}

// Each row: a stored object, and the keys of toJson() that must then read exactly so (number forms included).
void TestBabyMonitorSettings::readingRules_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("expected");
    auto row = [](const char *name, const QByteArray &stored, const QByteArray &expected) {
        QTest::newRow(name) << stored << expected;
    };

    // Ports are clamped to 1024 to 65535 instead of being replaced by the default: 1023 and 80
    // both become 1024, and 65536 becomes 65535.
    row("port below range", R"({"localNetworkPort":1023})", R"({"localNetworkPort":1024})");
    row("port 80", R"({"localNetworkPort":80})", R"({"localNetworkPort":1024})");
    row("port lowest", R"({"localNetworkPort":1024})", R"({"localNetworkPort":1024})");
    row("port highest", R"({"localNetworkPort":65535})", R"({"localNetworkPort":65535})");
    row("port above range", R"({"localNetworkPort":65536})", R"({"localNetworkPort":65535})");
    // 1e300 does not fit any integer type, and converting it directly would be undefined
    // behaviour, so the limit has to apply while the value is still a real.
    row("port far above range", R"({"localNetworkPort":1e300})", R"({"localNetworkPort":65535})");
    row("port half rounds away from zero", R"({"localNetworkPort":8786.5})", R"({"localNetworkPort":8787})");
    row("port fraction rounds down", R"({"localNetworkPort":8787.4})", R"({"localNetworkPort":8787})");
    // Null counts as missing and gives the default port, while a text such as "8787" fails the
    // read, as wrongTypesFailTheRead_data() shows.
    row("port null", R"({"localNetworkPort":null})", R"({"localNetworkPort":8787})");

    row("ssid of 33 cut to 32", "{\"directConnectionSsid\":\"" + repeated('s', 33) + "\"}",
        "{\"directConnectionSsid\":\"" + repeated('s', 32) + "\"}");
    row("ssid of 32 kept", "{\"directConnectionSsid\":\"" + repeated('s', 32) + "\"}",
        "{\"directConnectionSsid\":\"" + repeated('s', 32) + "\"}");
    // The order matters: trimming first leaves exactly 32 characters. Cutting the 36 stored ones
    // first would keep the two leading spaces and only 30 letters.
    row("ssid trimmed before cutting", "{\"directConnectionSsid\":\"  " + repeated('s', 32) + "  \"}",
        "{\"directConnectionSsid\":\"" + repeated('s', 32) + "\"}");
    row("ssid from a number", R"({"directConnectionSsid":12345})", R"({"directConnectionSsid":"12345"})");
    // The emoji is two UTF-16 units, so the text is 31 + 2 = 33 long. A plain cut at 32 would
    // leave half of the pair, so the whole pair goes and 31 characters remain.
    row("ssid keeps surrogate pairs whole", "{\"directConnectionSsid\":\"" + repeated('s', 31) + "\\ud83d\\ude00\"}",
        "{\"directConnectionSsid\":\"" + repeated('s', 31) + "\"}");

    // The stored text has 11 characters but only 7 after trimming, so the minimum of 8 is measured
    // on the trimmed text. Too short a password is emptied, whereas one that is too long is cut to
    // 63.
    row("password of 7 after trimming", R"({"directConnectionPassword":"  1234567  "})",
        R"({"directConnectionPassword":""})");
    row("password of 8 kept", R"({"directConnectionPassword":" 12345678 "})",
        R"({"directConnectionPassword":"12345678"})");
    row("password of 63 kept", "{\"directConnectionPassword\":\"" + repeated('p', 63) + "\"}",
        "{\"directConnectionPassword\":\"" + repeated('p', 63) + "\"}");
    row("password of 64 cut to 63", "{\"directConnectionPassword\":\"" + repeated('p', 64) + "\"}",
        "{\"directConnectionPassword\":\"" + repeated('p', 63) + "\"}");
    // A number is turned into text here and for the ssid and the bearer token, but a number as
    // babyName fails the read.
    row("password from a number", R"({"directConnectionPassword":123456789})",
        R"({"directConnectionPassword":"123456789"})");

    // The length is rounded first and then looked up among the accepted ones, with 10 as the
    // fallback. So 29.6 becomes 30 and stays, while 29.4 becomes 29 and ends as 10. Unlike the
    // port, it is not moved to the nearest limit: 60.5 rounds to 61 and gives 10, not 60.
    row("record length 30", R"({"maxRecordLengthMinutes":30})", R"({"maxRecordLengthMinutes":30})");
    row("record length 29.6 rounds to 30", R"({"maxRecordLengthMinutes":29.6})", R"({"maxRecordLengthMinutes":30})");
    row("record length 29.4 is not allowed", R"({"maxRecordLengthMinutes":29.4})", R"({"maxRecordLengthMinutes":10})");
    row("record length 15", R"({"maxRecordLengthMinutes":15})", R"({"maxRecordLengthMinutes":10})");
    row("record length 0.5 rounds to 1", R"({"maxRecordLengthMinutes":0.5})", R"({"maxRecordLengthMinutes":1})");
    row("record length 60.5 rounds past 60", R"({"maxRecordLengthMinutes":60.5})", R"({"maxRecordLengthMinutes":10})");
    row("record length huge", R"({"maxRecordLengthMinutes":-1e300})", R"({"maxRecordLengthMinutes":10})");

    // The text is skipped, 2.6 rounds to 3 and the duplicate 3 stays, which gives 1, 3, 3, 4, 5;
    // the 6 is past the limit of five.
    row("colours skipped, rounded, five kept", R"({"recentNightLightColors":[1,"x",2.6,3,4,5,6]})",
        R"({"recentNightLightColors":[1,3,3,4,5]})");
    // Skipped entries do not use up a place: null is dropped first, so all five numbers after it
    // fit.
    row("colours: five stay five", R"({"recentNightLightColors":[null,1,2,3,4,5]})",
        R"({"recentNightLightColors":[1,2,3,4,5]})");
    row("colour of 32 bits", R"({"nightLightColor":4278190080})", R"({"nightLightColor":4278190080})");

    // Stream quality needs an exact match in case and spaces. Anything else gives "balanced", and
    // here even a number does so without failing the read.
    row("quality from a number", R"({"streamQuality":3})", R"({"streamQuality":"balanced"})");
    row("quality compared exactly", R"({"streamQuality":"High"})", R"({"streamQuality":"balanced"})");
    row("quality high", R"({"streamQuality":"high"})", R"({"streamQuality":"high"})");
    row("quality dataSaver", R"({"streamQuality":"dataSaver"})", R"({"streamQuality":"dataSaver"})");
    row("quality not trimmed", R"({"streamQuality":" high"})", R"({"streamQuality":"balanced"})");
    // Unlike the quality, this mode is not checked against a list, so an unknown text survives. A
    // value that is not a text still fails the read.
    row("night light mode kept as stored", R"({"nightLightMode":"disco"})", R"({"nightLightMode":"disco"})");
    row("server type other", R"({"customStreamingServerType":"MediaMTX"})",
        R"({"customStreamingServerType":"mediamtx"})");
    row("watch mode kept", R"({"watchDisplayMode":"videoOnly"})", R"({"watchDisplayMode":"videoOnly"})");
    row("watch mode from a flag", R"({"watchDisplayMode":true})", R"({"watchDisplayMode":"videoAndMeters"})");
    row("storage mode custom", R"({"captureStorageMode":"custom"})", R"({"captureStorageMode":"custom"})");
    row("storage mode not trimmed", R"({"captureStorageMode":"custom "})", R"({"captureStorageMode":"automatic"})");
    // Spaces can be a real part of a folder name, so this text is left alone, unlike the server
    // texts below.
    row("storage folder kept untrimmed", R"({"captureStorageDirectory":"  /x  "})",
        R"({"captureStorageDirectory":"  /x  "})");

    // In a raw literal \t and \n reach the JSON parser as escapes and become a real tab and line
    // break, so trimming covers more than spaces.
    row("custom server texts trimmed",
        R"({"customStreamingPublishUrl":" https://m.test/whip ","customStreamingPlaybackUrl":"\thttps://m.test/\n",)"
        R"("customStreamingBearerToken":" tok "})",
        R"({"customStreamingPublishUrl":"https://m.test/whip","customStreamingPlaybackUrl":"https://m.test/",)"
        R"("customStreamingBearerToken":"tok"})");
    row("token from a number", R"({"customStreamingBearerToken":42})", R"({"customStreamingBearerToken":"42"})");
    // Entries that are not texts are dropped one by one, but the history itself must be a list: a
    // bare text there fails the read.
    row("video history keeps texts only", R"({"youtubeVideoHistory":["a",1,null,"b"]})",
        R"({"youtubeVideoHistory":["a","b"]})");

    // A value that is not an object gives the default image settings, and the next row shows the
    // same for a list. Leniency ends there: inside an object, a brightness of the wrong type fails
    // the whole read.
    row("image settings from a text", R"({"streamVideoSettings":"x"})",
        R"({"streamVideoSettings":{"rotationQuarterTurns":0,"flipHorizontal":false,"flipVertical":false,)"
        R"("brightness":1.0,"contrast":1.0,"saturation":1.0,"motionRegionLeft":0.0,"motionRegionTop":0.0,)"
        R"("motionRegionWidth":1.0,"motionRegionHeight":1.0,"dangerZoneEnabled":false,"dangerZones":[],)"
        R"("enablePinchZoom":true,"cameraZoom":1.0,"cameraFocusX":0.5,"cameraFocusY":0.5}})");
    row("image settings from a list", R"({"streamVideoSettings":[{"brightness":2}]})",
        R"({"streamVideoSettings":{"rotationQuarterTurns":0,"flipHorizontal":false,"flipVertical":false,)"
        R"("brightness":1.0,"contrast":1.0,"saturation":1.0,"motionRegionLeft":0.0,"motionRegionTop":0.0,)"
        R"("motionRegionWidth":1.0,"motionRegionHeight":1.0,"dangerZoneEnabled":false,"dangerZones":[],)"
        R"("enablePinchZoom":true,"cameraZoom":1.0,"cameraFocusX":0.5,"cameraFocusY":0.5}})");
    // Brightness 2 is clamped to 1.5, and the stored key "rotation" is read into
    // rotationQuarterTurns, the name used when writing.
    row("image settings clamped", R"({"streamVideoSettings":{"brightness":2,"rotation":3}})",
        R"({"streamVideoSettings":{"rotationQuarterTurns":3,"flipHorizontal":false,"flipVertical":false,)"
        R"("brightness":1.5,"contrast":1.0,"saturation":1.0,"motionRegionLeft":0.0,"motionRegionTop":0.0,)"
        R"("motionRegionWidth":1.0,"motionRegionHeight":1.0,"dangerZoneEnabled":false,"dangerZones":[],)"
        R"("enablePinchZoom":true,"cameraZoom":1.0,"cameraFocusX":0.5,"cameraFocusY":0.5}})");

    // Only null falls back to the default name; an empty text is a value of its own.
    row("empty name kept", R"({"babyName":""})", R"({"babyName":""})");
    row("null name is the default", R"({"babyName":null})", R"({"babyName":"Baby"})");
    row("integer sensitivity becomes a real", R"({"soundSensitivity":1})", R"({"soundSensitivity":1.0})");
    // Sensitivities are passed on as stored, even above 1, unlike the clamped brightness of the
    // image settings.
    row("sensitivity not clamped", R"({"motionSensitivity":1.7})", R"({"motionSensitivity":1.7})");
}

void TestBabyMonitorSettings::readingRules()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, expected);
    const Json written = BabyMonitorSettings::fromJson(parseJsonObject(stored)).toJson();
    const Json wanted = parseJsonObject(expected);
    // Only the keys named in the row are compared, so a row need not repeat the rest of the
    // record. Comparing dumps keeps 1 and 1.0 apart, which comparing the JSON values would treat
    // as equal.
    for (auto it = wanted.begin(); it != wanted.end(); ++it)
        QCOMPARE(dumpJson(written.at(it.key())), dumpJson(it.value()));
}

void TestBabyMonitorSettings::wrongTypesFailTheRead_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("text in a flag") << QByteArray(R"({"nightMode":"true"})");
    QTest::newRow("number in a flag") << QByteArray(R"({"cloudStreaming":1})");
    // A single colour must be an integer, and even 1.0 is refused for its real form, whereas
    // entries of recentNightLightColors are rounded.
    QTest::newRow("real colour") << QByteArray(R"({"nightLightColor":2.5})");
    QTest::newRow("real colour without fraction") << QByteArray(R"({"nightLightColor":1.0})");
    QTest::newRow("text port") << QByteArray(R"({"localNetworkPort":"8787"})");
    QTest::newRow("object colour list") << QByteArray(R"({"recentNightLightColors":{}})");
    QTest::newRow("text record length") << QByteArray(R"({"maxRecordLengthMinutes":"30"})");
    QTest::newRow("number name") << QByteArray(R"({"babyName":1})");
    QTest::newRow("text video history") << QByteArray(R"({"youtubeVideoHistory":"a"})");
    QTest::newRow("number storage folder") << QByteArray(R"({"captureStorageDirectory":1})");
    QTest::newRow("number night light mode") << QByteArray(R"({"nightLightMode":1})");
    QTest::newRow("flag lullaby id") << QByteArray(R"({"selectedLullabyId":false})");
    QTest::newRow("text volume") << QByteArray(R"({"lullabyVolume":"0.5"})");
    QTest::newRow("wrong type inside image settings") << QByteArray(R"({"streamVideoSettings":{"brightness":"x"}})");
    QTest::newRow("not an object") << QByteArray("[]");
}

void TestBabyMonitorSettings::wrongTypesFailTheRead()
{
    QFETCH(QByteArray, stored);
    // Parsed without parseJsonObject(), because the last row is a list and has to reach fromJson()
    // as it is.
    const Json value = Json::parse(stored.toStdString());
    // Only JsonTypeError passes; no exception, or one of an unrelated type, fails the row.
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, BabyMonitorSettings::fromJson(value));
}

void TestBabyMonitorSettings::nonFiniteNumbersRefused()
{
    // Values built in code can hold non-finite numbers; they are refused like a wrong type.
    Json infinite = Json::object();
    // JSON text has no way to write infinity or NaN, so these values are set on the object
    // directly.
    infinite["soundSensitivity"] = std::numeric_limits<double>::infinity();
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, BabyMonitorSettings::fromJson(infinite));
    // Starts from a fresh object: a leftover infinite sensitivity would throw by itself, and the
    // port would go untested.
    infinite = Json::object();
    // NaN cannot be clamped to a range, so the port is refused, while the finite 1e300 is brought
    // down to 65535.
    infinite["localNetworkPort"] = std::numeric_limits<double>::quiet_NaN();
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, BabyMonitorSettings::fromJson(infinite));
}

void TestBabyMonitorSettings::copyWithReplacesAsGiven()
{
    const BabyMonitorSettings value(populatedFields());
    // An empty set of changes gives an equal record.
    QCOMPARE(value.copyWith({}), value);

    // No reading rule applies: the port stays 80 until the record is written and read again.
    const BabyMonitorSettings lowPort = value.copyWith({ .localNetworkPort = 80 });
    QCOMPARE(lowPort.localNetworkPort(), 80);
    QCOMPARE(BabyMonitorSettings::fromJson(lowPort.toJson()).localNetworkPort(), 1024);
    // Reading would turn "High" into "balanced" and empty the password, which has 5 characters
    // after trimming. Here both stay as given, spaces included.
    const BabyMonitorSettings raw = value.copyWith(
        { .streamQuality = QStringLiteral("High"), .directConnectionPassword = QStringLiteral(" short ") });
    QCOMPARE(raw.streamQuality(), QStringLiteral("High"));
    QCOMPARE(raw.directConnectionPassword(), QStringLiteral(" short "));

    // Only the named field changes; white noise and the lullaby switch always come along.
    BabyMonitorSettings::Fields expected = populatedFields();
    expected.babyName = QStringLiteral("Noor");
    expected.maxRecordLengthMinutes = 7;
    // Comparing whole records shows that the two named fields changed and also that no other field
    // did.
    QCOMPARE(value.copyWith({ .babyName = QStringLiteral("Noor"), .maxRecordLengthMinutes = 7 }),
        BabyMonitorSettings(expected));
    QVERIFY(value.copyWith({ .nightMode = false }).whiteNoise());
    QVERIFY(value.copyWith({ .nightMode = false }).lullaby());
}

// The settings need no window system, so the guiless main is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestBabyMonitorSettings)
#include "tst_baby_monitor_settings.moc"
