/*
 * Checks how BabyTrackerEntry turns into JSON and back. Entries built in code are compared with
 * their exact written text and then read again. Table rows of stored JSON go through fromJson(),
 * and either the result is written out again and compared key by key, or the read must throw
 * JsonTypeError. Since an entry cannot be read without a creation time, the table-driven slots
 * supply one where a row has none, so that a row holds only the keys it is about.
 */
#include <limits>

#include <QtTest>

#include "models/baby_tracker_entry.h"

namespace {

Timestamp entryTime(const char *text)
{
    // The parse result is dereferenced unchecked, so pass only texts that parse as a time.
    return *Timestamp::parse(QString::fromLatin1(text));
}

BabyTrackerEntry populatedEntry()
{
    // Fills the optional fields together, whatever the type, so that one entry covers their keys.
    // The times differ on purpose: one has microseconds, one has no zone and one ends in Z.
    return BabyTrackerEntry({ .id = QStringLiteral("t1"),
        .childId = QStringLiteral("k1"),
        .type = QStringLiteral("sleep"),
        .createdAt = entryTime("2026-03-04T05:06:07.000001"),
        .note = QStringLiteral("napped"),
        .imagePaths = { QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg") },
        .sleepStartAt = entryTime("2026-03-04T01:00:00"),
        .sleepEndAt = entryTime("2026-03-04T03:30:00Z"),
        .feedingType = QStringLiteral("formula"),
        .milkMl = 120,
        .diaperWet = true,
        .diaperDirty = true,
        .weightKg = 4.25,
        .heightCm = 55,
        .temperatureC = 36.6 });
}

} // namespace

// Qt Test runs the private slots in turn. A slot named with the suffix _data fills the table for
// the slot of the same name without it, which then runs once per row, so the two names must change
// together.
class TestBabyTrackerEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenForm();
    void optionalKeysOnlyWhenSet();
    void reading_data();
    void reading();
    void wrongTypesFailTheRead_data();
    void wrongTypesFailTheRead();
};

void TestBabyTrackerEntry::writtenForm()
{
    const BabyTrackerEntry entry = populatedEntry();
    // Comparing text rather than objects also fixes the key order and the number form: 120 is
    // written as 120.0 and 55 as 55.0. Times get three decimals, or six when there are
    // microseconds, and Z appears only on the time that was given with it.
    QCOMPARE(dumpJson(entry.toJson()),
        QStringLiteral(R"({"id":"t1","childId":"k1","type":"sleep","createdAt":"2026-03-04T05:06:07.000001",)"
                       R"("note":"napped","imagePaths":["/p/a.jpg","/p/b.jpg"],)"
                       R"("sleepStartAt":"2026-03-04T01:00:00.000","sleepEndAt":"2026-03-04T03:30:00.000Z",)"
                       R"("feedingType":"formula","milkMl":120.0,"diaperWet":true,"diaperDirty":true,)"
                       R"("weightKg":4.25,"heightCm":55.0,"temperatureC":36.6})"));
    // Goes through text and the parser, so a value that survives only in memory would fail here.
    QCOMPARE(BabyTrackerEntry::fromJson(parseJsonObject(dumpJson(entry.toJson()))), entry);
}

void TestBabyTrackerEntry::optionalKeysOnlyWhenSet()
{
    const BabyTrackerEntry diaper({ .id = QStringLiteral("t2"),
        .childId = QStringLiteral("k1"),
        .type = QStringLiteral("diaper"),
        .createdAt = entryTime("2026-03-04T05:06:07"),
        .diaperWet = true });
    // The sleep times and measurements that were not set leave no key at all, while note,
    // imagePaths, feedingType and both diaper flags are written with their defaults.
    QCOMPARE(dumpJson(diaper.toJson()),
        QStringLiteral(R"({"id":"t2","childId":"k1","type":"diaper","createdAt":"2026-03-04T05:06:07.000",)"
                       R"("note":"","imagePaths":[],"feedingType":"milk","diaperWet":true,"diaperDirty":false})"));
    QCOMPARE(BabyTrackerEntry::fromJson(diaper.toJson()), diaper);
}

// Each row: a stored object, then the keys of toJson() that must read exactly so ("-" for a key not written).
void TestBabyTrackerEntry::reading_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("expected");
    // An absent type falls back to "note", whereas an unknown one fails the read, as the table
    // further down shows.
    QTest::newRow("absent type") << QByteArray(R"({})") << QByteArray(R"({"type":"note"})");
    QTest::newRow("known type") << QByteArray(R"({"type":"temperature"})") << QByteArray(R"({"type":"temperature"})");
    QTest::newRow("known feeding type") << QByteArray(R"({"feedingType":"snack"})")
                                        << QByteArray(R"({"feedingType":"snack"})");
    // Other items are left to the entry's stored text, which keeps them.
    QTest::newRow("image paths: the texts") << QByteArray(R"({"imagePaths":[1,"/p/a.jpg",true]})")
                                            << QByteArray(R"({"imagePaths":["/p/a.jpg"]})");
    // A null time reads as not set, so its key is gone when the entry is written again.
    QTest::newRow("sleep times") << QByteArray(R"({"sleepStartAt":"2026-03-04T01:00:00","sleepEndAt":null})")
                                 << QByteArray(R"({"sleepStartAt":"2026-03-04T01:00:00.000","sleepEndAt":"-"})");
    QTest::newRow("null measurements") << QByteArray(R"({"milkMl":null,"weightKg":null})")
                                       << QByteArray(R"({"milkMl":"-","weightKg":"-"})");
    QTest::newRow("integer measurement becomes a real")
        << QByteArray(R"({"heightCm":60})") << QByteArray(R"({"heightCm":60.0})");
    QTest::newRow("absent flags") << QByteArray(R"({})") << QByteArray(R"({"diaperWet":false,"diaperDirty":false})");
}

void TestBabyTrackerEntry::reading()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, expected);
    Json object = parseJsonObject(stored);
    // The rows carry no creation time, and the read would throw without one.
    object["createdAt"] = "2026-03-04T00:00:00.000";
    const Json written = BabyTrackerEntry::fromJson(object).toJson();
    const Json wanted = parseJsonObject(expected);
    // Only the keys named in the row are compared, so defaults written for other keys do not
    // matter. For the row with heightCm 60, the texts compared are both "60.0"; an integer kept as
    // 60 would fail.
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        if (it.value() == "-")
            QVERIFY2(!written.contains(it.key()), it.key().c_str());
        else
            QCOMPARE(dumpJson(written.at(it.key())), dumpJson(it.value()));
    }
}

void TestBabyTrackerEntry::wrongTypesFailTheRead_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("number id") << QByteArray(R"({"id":1})");
    QTest::newRow("number note") << QByteArray(R"({"note":2})");
    QTest::newRow("text image list") << QByteArray(R"({"imagePaths":"/p/a.jpg"})");
    QTest::newRow("number sleep start") << QByteArray(R"({"sleepStartAt":5})");
    QTest::newRow("number created time") << QByteArray(R"({"createdAt":5})");
    QTest::newRow("text millilitres") << QByteArray(R"({"milkMl":"120"})");
    QTest::newRow("text diaper flag") << QByteArray(R"({"diaperWet":"yes"})");
    QTest::newRow("flag weight") << QByteArray(R"({"weightKg":true})");
    // Not JSON but a marker that the test slot turns into a real NaN.
    QTest::newRow("non-finite temperature") << QByteArray("nan");
    // Never read as another: an entry this version cannot show as stored is kept aside by its reader.
    QTest::newRow("unknown type") << QByteArray(R"({"type":"bath"})");
    QTest::newRow("type compared exactly") << QByteArray(R"({"type":"Sleep"})");
    QTest::newRow("type from a number") << QByteArray(R"({"type":3})");
    QTest::newRow("unknown feeding type") << QByteArray(R"({"feedingType":"juice"})");
    // A time that is missing or no time is never replaced by another.
    QTest::newRow("no created time") << QByteArray(R"({"createdAt":null})");
    QTest::newRow("created time not a time") << QByteArray(R"({"createdAt":"yesterday"})");
    QTest::newRow("end time not a time") << QByteArray(R"({"sleepEndAt":"later"})");
}

void TestBabyTrackerEntry::wrongTypesFailTheRead()
{
    QFETCH(QByteArray, stored);
    Json object = Json::object();
    // The marker has to be caught before parsing, because the parser rejects it. Parsing also
    // stays outside the exception check below, so a malformed row breaks the test instead of
    // passing as the expected error.
    if (stored == "nan")
        object["temperatureC"] = std::numeric_limits<double>::quiet_NaN(); // only values built in code can hold it
    else
        object = parseJsonObject(stored);
    // Without this the missing time alone would cause the throw, whatever the row holds. A row
    // that has the key keeps its own value, null included, since contains() looks at the key and
    // not at the value.
    if (!object.contains("createdAt"))
        object["createdAt"] = "2026-03-04T00:00:00.000";
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, BabyTrackerEntry::fromJson(object));
}

// The test class is declared in a .cpp file, so the moc output included after this line has to
// supply its meta-object. The guiless form needs no display, as it starts a QCoreApplication.
QTEST_GUILESS_MAIN(TestBabyTrackerEntry)
#include "tst_baby_tracker_entry.moc"
