/*
 * Checks that picture settings read from JSON, or changed through copyWith, end up within their
 * limits. Out-of-range numbers are clamped, quarter turns wrap, and rectangles are fitted into a
 * frame measured from 0 to 1, size before position. Values of the wrong type throw JsonTypeError
 * instead, although a zone list is more lenient about its shape. Most checks look at the text that
 * toJson produces, so key order or number form is tested along with the value.
 */
#include <limits>

#include <QtTest>

#include "models/stream_video_settings.h"
#include "support/json_helpers.h"

namespace {

// Each value differs from its default and already lies within its limits. A field that is skipped
// therefore shows, and a round trip has nothing to clamp.
StreamVideoSettings populatedSettings()
{
    return StreamVideoSettings({ .rotationQuarterTurns = 3,
        .flipHorizontal = true,
        .flipVertical = true,
        .brightness = 1.25,
        .contrast = 0.75,
        .saturation = 1.5,
        .motionRegionLeft = 0.1,
        .motionRegionTop = 0.2,
        .motionRegionWidth = 0.5,
        .motionRegionHeight = 0.25,
        .dangerZoneEnabled = true,
        .dangerZones = { StreamVideoZone(0.1, 0.2, 0.3, 0.4), StreamVideoZone(0.5, 0.5, 0.5, 0.5) },
        .enablePinchZoom = false,
        .cameraZoom = 2.5,
        .cameraFocusX = 0.25,
        .cameraFocusY = 0.75 });
}

} // namespace

class TestStreamVideoSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsWrittenInOrder();
    void populatedValueWrittenAndReadBack();
    void readingClamps_data();
    void readingClamps();
    void wrongTypesFailTheRead_data();
    void wrongTypesFailTheRead();
    void zoneLists();
    void copyWithClampsEveryField();
};

void TestStreamVideoSettings::defaultsWrittenInOrder()
{
    // Key order and number form are both part of the expected text: real numbers keep a decimal,
    // as in 1.0, while the quarter turns are a plain integer.
    const QString expected = QStringLiteral(
        R"({"rotationQuarterTurns":0,"flipHorizontal":false,"flipVertical":false,"brightness":1.0,"contrast":1.0,)"
        R"("saturation":1.0,"motionRegionLeft":0.0,"motionRegionTop":0.0,"motionRegionWidth":1.0,)"
        R"("motionRegionHeight":1.0,"dangerZoneEnabled":false,"dangerZones":[],"enablePinchZoom":true,)"
        R"("cameraZoom":1.0,"cameraFocusX":0.5,"cameraFocusY":0.5})");
    QCOMPARE(dumpJson(StreamVideoSettings().toJson()), expected);
    // A null Json stands for nothing stored and reads as the defaults, just like an empty object.
    // An array throws, as zoneLists shows.
    QCOMPARE(StreamVideoSettings::fromJson(Json()), StreamVideoSettings());
    QCOMPARE(StreamVideoSettings::fromJson(Json::object()), StreamVideoSettings());
}

void TestStreamVideoSettings::populatedValueWrittenAndReadBack()
{
    const StreamVideoSettings value = populatedSettings();
    const QString expected = QStringLiteral(
        R"({"rotationQuarterTurns":3,"flipHorizontal":true,"flipVertical":true,"brightness":1.25,"contrast":0.75,)"
        R"("saturation":1.5,"motionRegionLeft":0.1,"motionRegionTop":0.2,"motionRegionWidth":0.5,)"
        R"("motionRegionHeight":0.25,"dangerZoneEnabled":true,"dangerZones":[)"
        R"({"left":0.1,"top":0.2,"width":0.3,"height":0.4},{"left":0.5,"top":0.5,"width":0.5,"height":0.5}],)"
        R"("enablePinchZoom":false,"cameraZoom":2.5,"cameraFocusX":0.25,"cameraFocusY":0.75})");
    QCOMPARE(dumpJson(value.toJson()), expected);
    QCOMPARE(StreamVideoSettings::fromJson(parseJsonObject(dumpJson(value.toJson()))), value);
}

// Each row: a stored object, and the keys of toJson() that must then read exactly so (number forms included).
void TestStreamVideoSettings::readingClamps_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("expected");

    // The older key is read only when the new one is absent or null, and the value is written back
    // under the new key.
    QTest::newRow("legacy rotation") << QByteArray(R"({"rotation":3})") << QByteArray(R"({"rotationQuarterTurns":3})");
    QTest::newRow("new key wins over legacy")
        << QByteArray(R"({"rotationQuarterTurns":1,"rotation":3})") << QByteArray(R"({"rotationQuarterTurns":1})");
    QTest::newRow("null new key reads legacy")
        << QByteArray(R"({"rotationQuarterTurns":null,"rotation":2})") << QByteArray(R"({"rotationQuarterTurns":2})");
    // Turns wrap modulo 4 rather than clamp: -1 becomes 3 and 5 becomes 1. The % operator of C++
    // alone would leave -1 negative.
    QTest::newRow("rotation -1") << QByteArray(R"({"rotationQuarterTurns":-1})")
                                 << QByteArray(R"({"rotationQuarterTurns":3})");
    QTest::newRow("rotation 5") << QByteArray(R"({"rotationQuarterTurns":5})")
                                << QByteArray(R"({"rotationQuarterTurns":1})");
    // The fraction is rounded before use, and a half goes away from zero: 2.5 gives 3, where
    // rounding to even would give 2.
    QTest::newRow("rotation 2.5 rounds away from zero")
        << QByteArray(R"({"rotationQuarterTurns":2.5})") << QByteArray(R"({"rotationQuarterTurns":3})");
    // Far beyond any integer type, so converting it directly would be undefined behaviour. As a
    // double it is a multiple of 4, which agrees with the result 0.
    QTest::newRow("rotation huge") << QByteArray(R"({"rotationQuarterTurns":1e300})")
                                   << QByteArray(R"({"rotationQuarterTurns":0})");
    // Brightness runs from 0.5 to 1.5 with both ends included, so the next row's 1.5 passes
    // unchanged.
    QTest::newRow("brightness above") << QByteArray(R"({"brightness":1.51})") << QByteArray(R"({"brightness":1.5})");
    QTest::newRow("brightness edge") << QByteArray(R"({"brightness":1.5})") << QByteArray(R"({"brightness":1.5})");
    QTest::newRow("brightness below") << QByteArray(R"({"brightness":0.49})") << QByteArray(R"({"brightness":0.5})");
    QTest::newRow("contrast below") << QByteArray(R"({"contrast":0.4})") << QByteArray(R"({"contrast":0.5})");
    QTest::newRow("contrast inside") << QByteArray(R"({"contrast":1.49})") << QByteArray(R"({"contrast":1.49})");
    // Saturation has wider limits than brightness, 0 to 2, so the ranges cannot share one pair of
    // constants.
    QTest::newRow("saturation below") << QByteArray(R"({"saturation":-1})") << QByteArray(R"({"saturation":0.0})");
    // A stored integer is accepted but written as 2.0, so the form of the output does not depend
    // on how the number was stored.
    QTest::newRow("saturation integer stays a real")
        << QByteArray(R"({"saturation":2})") << QByteArray(R"({"saturation":2.0})");
    QTest::newRow("saturation above") << QByteArray(R"({"saturation":2.01})") << QByteArray(R"({"saturation":2.0})");
    // Zoom is held between 1 and 5; the default 1.0 is also its lowest value.
    QTest::newRow("zoom below") << QByteArray(R"({"cameraZoom":0.5})") << QByteArray(R"({"cameraZoom":1.0})");
    QTest::newRow("zoom above") << QByteArray(R"({"cameraZoom":9})") << QByteArray(R"({"cameraZoom":5.0})");
    QTest::newRow("zoom inside") << QByteArray(R"({"cameraZoom":4.99})") << QByteArray(R"({"cameraZoom":4.99})");
    QTest::newRow("focus out of frame") << QByteArray(R"({"cameraFocusX":-0.01,"cameraFocusY":1.01})")
                                        << QByteArray(R"({"cameraFocusX":0.0,"cameraFocusY":1.0})");
    // The width is kept and the area moves: with width 0.5 the left edge can be at most 1 - 0.5 =
    // 0.5, so 0.9 becomes 0.5.
    QTest::newRow("motion area pushed inside") << QByteArray(R"({"motionRegionLeft":0.9,"motionRegionWidth":0.5})")
                                               << QByteArray(R"({"motionRegionLeft":0.5,"motionRegionWidth":0.5})");
    // Each side is at least 0.05. The width 0.01 grows to that, and the height already at the
    // limit stays.
    QTest::newRow("motion area too small") << QByteArray(R"({"motionRegionWidth":0.01,"motionRegionHeight":0.05})")
                                           << QByteArray(R"({"motionRegionWidth":0.05,"motionRegionHeight":0.05})");
    // Two effects in one row: width 1.2 is cut to 1.0, and the absent height defaults to 1.0,
    // which leaves 0.0 as the only possible top.
    QTest::newRow("motion area too large") << QByteArray(R"({"motionRegionWidth":1.2,"motionRegionTop":0.3})")
                                           << QByteArray(R"({"motionRegionWidth":1.0,"motionRegionTop":0.0})");
    QTest::newRow("motion area left negative")
        << QByteArray(R"({"motionRegionLeft":-0.2})") << QByteArray(R"({"motionRegionLeft":0.0})");
    QTest::newRow("partial object keeps other defaults")
        << QByteArray(R"({"flipVertical":true})")
        << QByteArray(R"({"flipVertical":true,"flipHorizontal":false,"enablePinchZoom":true,"cameraZoom":1.0})");
}

void TestStreamVideoSettings::readingClamps()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, expected);
    const Json written = StreamVideoSettings::fromJson(parseJsonObject(stored)).toJson();
    const Json wanted = parseJsonObject(expected);
    // Only the keys named in the row are compared. Comparing dumped text instead of Json values
    // tells 2 from 2.0, which are equal as numbers.
    for (auto it = wanted.begin(); it != wanted.end(); ++it)
        QCOMPARE(dumpJson(written.at(it.key())), dumpJson(it.value()));
}

void TestStreamVideoSettings::wrongTypesFailTheRead_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("text brightness") << QByteArray(R"({"brightness":"1"})");
    QTest::newRow("number flag") << QByteArray(R"({"flipHorizontal":1})");
    QTest::newRow("text rotation") << QByteArray(R"({"rotationQuarterTurns":"1"})");
    // The older key is as strict as the new one: text holding a digit is not converted.
    QTest::newRow("text legacy rotation") << QByteArray(R"({"rotation":"1"})");
    QTest::newRow("bool zoom") << QByteArray(R"({"cameraZoom":true})");
    // A bad number inside a zone fails the whole settings read, whereas a list item that is not an
    // object is merely skipped.
    QTest::newRow("text zone number") << QByteArray(R"({"dangerZones":[{"left":"0"}]})");
}

void TestStreamVideoSettings::wrongTypesFailTheRead()
{
    QFETCH(QByteArray, stored);
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, StreamVideoSettings::fromJson(parseJsonObject(stored)));
}

void TestStreamVideoSettings::zoneLists()
{
    // Zones read as fractions of the frame, normalised.
    QCOMPARE(StreamVideoZone::fromJson(json(R"({"left":0.95,"top":0.5})")), StreamVideoZone(0.8, 0.5, 0.2, 0.2));
    // Width 3 is cut to 1.0, which forces left from 0.5 to 0.0. The absent top and height take
    // their defaults, 0.0 and 0.2.
    QCOMPARE(StreamVideoZone::fromJson(json(R"({"left":0.5,"width":3})")), StreamVideoZone(0.0, 0.0, 1.0, 0.2));
    // Size has to be fixed first. The sides grow from 0.01 to 0.05, and only then is the position
    // limited to 1 - 0.05 = 0.95; the other way round the zone would stick out of the frame.
    QCOMPARE(StreamVideoZone(0.99, 0.99, 0.01, 0.01).normalized(), StreamVideoZone(0.95, 0.95, 0.05, 0.05));

    // Not an array: no zones; items that are not objects are skipped; {} is the default zone.
    QVERIFY(StreamVideoSettings::fromJson(json(R"({"dangerZones":"x"})")).dangerZones().isEmpty());
    // A single zone object is not taken as a list of one.
    QVERIFY(StreamVideoSettings::fromJson(json(R"({"dangerZones":{"left":0}})")).dangerZones().isEmpty());
    // The number and the text are dropped, and the empty object yields one zone made of defaults,
    // so a short list does not mean that reading failed.
    const auto mixed = StreamVideoSettings::fromJson(json(R"({"dangerZones":[1,"x",{}]})")).dangerZones();
    QCOMPARE(mixed, QList<StreamVideoZone> { StreamVideoZone(0.0, 0.0, 0.2, 0.2) });

    // listFromJson keeps every zone; the settings keep the first 12.
    Json thirteen = Json::array();
    // Each zone gets its own left edge, i / 100, so the position of a surviving zone can be read
    // from its value.
    for (int i = 0; i < 13; ++i)
        thirteen.push_back(StreamVideoZone(i / 100.0, 0.0, 0.2, 0.2).toJson());
    QCOMPARE(StreamVideoZone::listFromJson(thirteen).size(), 13);
    Json stored = Json::object();
    stored["dangerZones"] = thirteen;
    const auto kept = StreamVideoSettings::fromJson(stored).dangerZones();
    QCOMPARE(kept.size(), 12);
    // Index 11 carries 0.11, which shows that the thirteenth zone was the one dropped, not the
    // first.
    QCOMPARE(kept.last().left(), 0.11);
    // With one removed the list holds exactly 12, the largest size that must pass uncut.
    thirteen.erase(thirteen.size() - 1);
    stored["dangerZones"] = thirteen;
    QCOMPARE(StreamVideoSettings::fromJson(stored).dangerZones().size(), 12);

    // Non-finite numbers never enter a value (JSON text cannot hold them, values built in code can).
    Json infinite = Json::object();
    // Infinity must throw and not be clamped to the upper zoom limit, unlike a finite number that
    // is too large.
    infinite["cameraZoom"] = std::numeric_limits<double>::infinity();
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, StreamVideoSettings::fromJson(infinite));
    Json nanZone = Json::object();
    // NaN compares false with every number, so a plain range check could let it through; it needs
    // a test of its own.
    nanZone["left"] = std::numeric_limits<double>::quiet_NaN();
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, StreamVideoZone::fromJson(nanZone));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, StreamVideoSettings::fromJson(Json::array()));
}

void TestStreamVideoSettings::copyWithClampsEveryField()
{
    const StreamVideoSettings value = populatedSettings();
    // The source is already within its limits, so running them again must change nothing.
    QCOMPARE(value.copyWith({}), value);

    // copyWith applies the same limits as reading: 7 turns wrap to 3, brightness 3.0 is cut to 1.5
    // and zoom 0.0 is raised to 1.0.
    const StreamVideoSettings changed
        = value.copyWith({ .rotationQuarterTurns = 7, .brightness = 3.0, .motionRegionLeft = 0.9, .cameraZoom = 0.0 });
    QCOMPARE(changed.rotationQuarterTurns(), 3);
    QCOMPARE(changed.brightness(), 1.5);
    QCOMPARE(changed.motionRegionLeft(), 0.5); // the unchanged width 0.5 bounds the new left
    QCOMPARE(changed.cameraZoom(), 1.0);
    QCOMPARE(changed.contrast(), value.contrast());

    // A narrower area given later pulls the kept left back inside.
    const StreamVideoSettings wide
        = StreamVideoSettings().copyWith({ .motionRegionLeft = 0.6, .motionRegionWidth = 0.4 });
    // Left is limited by the new width, not the old one. The default width 1.0 would have forced
    // it to 0.0, so the replacements must all be in place before clamping.
    QCOMPARE(wide.motionRegionLeft(), 0.6);
    // Width 0.9 leaves room for a left edge of about 0.1, so the kept 0.6 moves although the
    // caller did not mention it.
    QCOMPARE(wide.copyWith({ .motionRegionWidth = 0.9 }).motionRegionLeft(), 1.0 - 0.9);

    // One zone too many, each needing repair, so that the limit on the count and the fitting of
    // each zone are tested together.
    QList<StreamVideoZone> zones(13, StreamVideoZone(0.9, 0.9, 0.5, 0.01));
    const auto kept = StreamVideoSettings().copyWith({ .dangerZones = zones }).dangerZones();
    QCOMPARE(kept.size(), 12);
    // Height 0.01 grows to 0.05, and width 0.5 pulls left from 0.9 to 0.5. Top stays at 0.9
    // because 0.9 + 0.05 still fits.
    QCOMPARE(kept.first(), StreamVideoZone(0.5, 0.9, 0.5, 0.05));
    QCOMPARE(StreamVideoSettings().copyWith({ .rotationQuarterTurns = -1 }).rotationQuarterTurns(), 3);
}

QTEST_GUILESS_MAIN(TestStreamVideoSettings)
#include "tst_stream_video_settings.moc"
