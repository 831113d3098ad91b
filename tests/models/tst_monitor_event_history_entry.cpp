/*
 * Checks how MonitorEventHistoryEntry is written and read. Entries built in code are compared with
 * their exact text, and stored objects are read to see which defaults fill the gaps. The creation
 * time is the one key without a default. Role, type and levels pass through unchecked, so a value
 * outside the expected ones must come out just as it went in. The isSound() and isMotion() answers
 * derive from the type text alone.
 */
#include <limits>

#include <QtTest>

#include "models/monitor_event_history_entry.h"
#include "support/json_helpers.h"

class TestMonitorEventHistoryEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenForm();
    void emptyObjectReadsDefaults();
    void valuesAreNotChecked_data();
    void valuesAreNotChecked();
    void wrongTypesFailTheRead_data();
    void wrongTypesFailTheRead();
};

void TestMonitorEventHistoryEntry::writtenForm()
{
    const MonitorEventHistoryEntry entry({ .id = QStringLiteral("e1"),
        .streamId = QStringLiteral("s1"),
        .role = QStringLiteral("camera"),
        .type = QStringLiteral("motion"),
        .createdAt = *Timestamp::parse(QStringLiteral("2026-03-04T05:06:07.25")),
        .score = 0.8,
        .threshold = 1,
        .childId = QStringLiteral("k1"),
        .childName = QStringLiteral("Mira"),
        .streamName = QStringLiteral("Nursery") });
    // The number and time forms are fixed by text: a threshold of 1 is written as 1.0 and a
    // fraction of .25 as .250.
    QCOMPARE(dumpJson(entry.toJson()),
        QStringLiteral(R"({"id":"e1","streamId":"s1","role":"camera","type":"motion",)"
                       R"("createdAt":"2026-03-04T05:06:07.250","score":0.8,"threshold":1.0,)"
                       R"("childId":"k1","childName":"Mira","streamName":"Nursery"})"));
    QCOMPARE(MonitorEventHistoryEntry::fromJson(parseJsonObject(dumpJson(entry.toJson()))), entry);

    const MonitorEventHistoryEntry bare(
        { .id = QStringLiteral("e2"), .createdAt = *Timestamp::parse(QStringLiteral("2026-03-04T05:06:07Z")) });
    // Child and stream names that were not set are written as null, so the set of keys is the same
    // for a bare entry as for a full one. The role and type defaults, "viewer" and "sound", are
    // written out too.
    QCOMPARE(dumpJson(bare.toJson()),
        QStringLiteral(R"({"id":"e2","streamId":"","role":"viewer","type":"sound",)"
                       R"("createdAt":"2026-03-04T05:06:07.000Z","score":0.0,"threshold":0.0,)"
                       R"("childId":null,"childName":null,"streamName":null})"));
    QCOMPARE(MonitorEventHistoryEntry::fromJson(bare.toJson()), bare);
}

void TestMonitorEventHistoryEntry::emptyObjectReadsDefaults()
{
    // The creation time is the only key given, since the read would throw without it; what is
    // checked next comes from defaults.
    const MonitorEventHistoryEntry entry =
        MonitorEventHistoryEntry::fromJson(json(R"({"createdAt":"2026-03-04T00:00:00.000"})"));
    QCOMPARE(entry.id(), QString());
    QCOMPARE(entry.streamId(), QString());
    QCOMPARE(entry.role(), QStringLiteral("viewer"));
    QCOMPARE(entry.type(), QStringLiteral("sound"));
    QCOMPARE(entry.score(), 0.0);
    QCOMPARE(entry.threshold(), 0.0);
    // The text has no Z, so the time must not be taken for UTC.
    QVERIFY(!entry.createdAt().isUtc());
    QVERIFY(entry.isSound());
    QVERIFY(!entry.isMotion());
    // These three stay unset instead of becoming empty texts, so "no child" can be told from a
    // child with an empty name.
    QVERIFY(!entry.childId() && !entry.childName() && !entry.streamName());

    // A time that is missing or no time is never replaced by another: the record is its reader's to keep aside.
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, MonitorEventHistoryEntry::fromJson(json(R"({"createdAt":"soon"})")));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, MonitorEventHistoryEntry::fromJson(Json::object()));
}

// Role, type and levels are kept as stored; the state object is what keeps them within their values.
void TestMonitorEventHistoryEntry::valuesAreNotChecked_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("isSound");
    QTest::addColumn<bool>("isMotion");
    // The two flags are not opposites: "danger" and "Sound" are neither sound nor motion, as the
    // type is compared exactly.
    QTest::newRow("motion") << QByteArray(R"({"type":"motion","role":"camera"})") << false << true;
    QTest::newRow("unknown type") << QByteArray(R"({"type":"danger","role":"camera"})") << false << false;
    QTest::newRow("compared exactly") << QByteArray(R"({"type":"Sound","role":"Viewer"})") << false << false;
    // This row gives no type, so the default "sound" applies and isSound is true. The levels 1.7
    // and -0.5 must not be clamped to 0..1.
    QTest::newRow("levels beyond 0..1") << QByteArray(R"({"score":1.7,"threshold":-0.5,"role":"x"})") << true << false;
}

void TestMonitorEventHistoryEntry::valuesAreNotChecked()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, isSound);
    QFETCH(bool, isMotion);
    Json object = parseJsonObject(stored);
    // Added because the read needs it. As part of the object it is also compared in the loop
    // below, so it is given with the three decimals that toJson() writes.
    object["createdAt"] = "2026-03-04T05:06:07.000";
    const MonitorEventHistoryEntry entry = MonitorEventHistoryEntry::fromJson(object);
    QCOMPARE(entry.isSound(), isSound);
    QCOMPARE(entry.isMotion(), isMotion);
    const Json written = entry.toJson();
    // Walks the stored keys and not the written ones, so defaults added for absent keys are
    // ignored while a stored value that was changed or dropped fails.
    for (auto it = object.begin(); it != object.end(); ++it)
        QCOMPARE(dumpJson(written.at(it.key())), dumpJson(it.value()));
}

void TestMonitorEventHistoryEntry::wrongTypesFailTheRead_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("number id") << QByteArray(R"({"id":1})");
    QTest::newRow("flag role") << QByteArray(R"({"role":true})");
    QTest::newRow("number type") << QByteArray(R"({"type":0})");
    QTest::newRow("number time") << QByteArray(R"({"createdAt":5})");
    QTest::newRow("text score") << QByteArray(R"({"score":"0.5"})");
    QTest::newRow("list threshold") << QByteArray(R"({"threshold":[]})");
    QTest::newRow("number stream name") << QByteArray(R"({"streamName":1})");
    QTest::newRow("non-finite score") << QByteArray("inf");
}

void TestMonitorEventHistoryEntry::wrongTypesFailTheRead()
{
    QFETCH(QByteArray, stored);
    Json object = Json::object();
    if (stored == "inf")
        object["score"] = std::numeric_limits<double>::infinity(); // only values built in code can hold it
    else
        object = parseJsonObject(stored);
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, MonitorEventHistoryEntry::fromJson(object));
}

QTEST_GUILESS_MAIN(TestMonitorEventHistoryEntry)
#include "tst_monitor_event_history_entry.moc"
