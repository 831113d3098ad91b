/*
 * Checks how a saved stream entry survives the trip between StreamHistoryItem and JSON. Values go
 * out through toJson and dumpJson as exact text, and come back through parseJsonObject or json
 * into fromJson. The cases cover the fallbacks for absent keys, the two fields that tolerate odd
 * input (connection method and last-connected time), and the wrong types that make a read throw
 * JsonTypeError. Entries are changed through copyWith, which returns a new item and leaves the
 * source usable for comparison. The tests share no state, so they can run in any order.
 */
#include <QtTest>

#include "models/stream_history_item.h"
#include "support/json_helpers.h"

namespace {

// Dereferences the parse result without a check, so pass only text that Timestamp::parse accepts;
// on an empty optional the dereference is undefined behaviour.
Timestamp itemTime(const char *text)
{
    return *Timestamp::parse(QString::fromLatin1(text));
}

// Fills every field that toJson writes, so a key dropped on writing or reading shows up in the
// comparison. The microseconds in lastConnected also prove that no digits are lost.
StreamHistoryItem populatedItem()
{
    return StreamHistoryItem({ .name = QStringLiteral("Nursery"),
        .streamId = QStringLiteral("s1"),
        .code = QStringLiteral("c1"),
        .serverWs = QStringLiteral("ws://10.0.0.5:8787/ws"),
        .serverHttp = QStringLiteral("http://10.0.0.5:8787"),
        .lastConnected = itemTime("2026-03-04T05:06:07.123456"),
        .connectionMethod = QStringLiteral("local"),
        .childId = QStringLiteral("k1"),
        .childName = QStringLiteral("Mira"),
        .deviceName = QStringLiteral("Desk camera"),
        .thumbnailBase64 = QStringLiteral("iVBORw0KGgo=") });
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot ending in _data with the slot of the
// same name without that ending. Rename both together, or the test loses its rows.
class TestStreamHistoryItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenForm();
    void savedCameraWithOnlyIdAndCode();
    void connectionMethods_data();
    void connectionMethods();
    void lastConnectedTimes_data();
    void lastConnectedTimes();
    void wrongTypesFailTheRead_data();
    void wrongTypesFailTheRead();
    void copyWithReplacesTheFourFields();
};

void TestStreamHistoryItem::writtenForm()
{
    const StreamHistoryItem item = populatedItem();
    // The comparison is on text, so key order counts as well as content: toJson must keep adding
    // keys in this sequence.
    QCOMPARE(dumpJson(item.toJson()),
        QStringLiteral(R"({"name":"Nursery","streamId":"s1","code":"c1","serverWs":"ws://10.0.0.5:8787/ws",)"
                       R"("serverHttp":"http://10.0.0.5:8787","lastConnected":"2026-03-04T05:06:07.123456",)"
                       R"("connectionMethod":"local","childId":"k1","childName":"Mira",)"
                       R"("deviceName":"Desk camera","thumbnailBase64":"iVBORw0KGgo="})"));
    // Goes through real text rather than handing the Json object straight back, so number and
    // string formatting are part of the round trip.
    QCOMPARE(StreamHistoryItem::fromJson(parseJsonObject(dumpJson(item.toJson()))), item);

    // An empty thumbnail writes no key; missing optionals are written as null.
    const StreamHistoryItem bare = item.copyWith({ .thumbnailBase64 = QString() });
    // Built directly from Fields, an unset name stays empty and the method becomes "cloud". The
    // fallback name seen in savedCameraWithOnlyIdAndCode comes from fromJson, not from the
    // constructor.
    StreamHistoryItem::Fields noChild { .streamId = QStringLiteral("s2"), .lastConnected = itemTime("2026-01-01T00:00:00Z") };
    QCOMPARE(dumpJson(StreamHistoryItem(noChild).toJson()),
        QStringLiteral(R"({"name":"","streamId":"s2","code":"","serverWs":"","serverHttp":"",)"
                       R"("lastConnected":"2026-01-01T00:00:00.000Z","connectionMethod":"cloud",)"
                       R"("childId":null,"childName":null,"deviceName":null})"));
    // The source item had a thumbnail, so its absence here shows that copyWith took the empty text
    // as a given value instead of keeping the old one.
    QVERIFY(!bare.toJson().contains("thumbnailBase64"));
}

void TestStreamHistoryItem::savedCameraWithOnlyIdAndCode()
{
    // With no stored time the item takes the current one, which cannot be predicted. Reading the
    // clock before and after gives two bounds that it must lie between.
    const Timestamp before = Timestamp::now();
    const StreamHistoryItem item = StreamHistoryItem::fromJson(json(R"({"streamId":"s1","code":"c1"})"));
    const Timestamp after = Timestamp::now();

    // An absent name is replaced by a fixed text, while absent addresses below stay empty.
    QCOMPARE(item.name(), QStringLiteral("Velmora"));
    QCOMPARE(item.streamId(), QStringLiteral("s1"));
    QCOMPARE(item.code(), QStringLiteral("c1"));
    QCOMPARE(item.serverWs(), QString());
    QCOMPARE(item.serverHttp(), QString());
    QCOMPARE(item.connectionMethod(), QStringLiteral("cloud"));
    // Absent optionals must stay unset rather than become empty texts, because toJson writes them
    // as null.
    QVERIFY(!item.childId() && !item.childName() && !item.deviceName() && !item.thumbnailBase64());
    QVERIFY(before <= item.lastConnected() && item.lastConnected() <= after);
    QVERIFY(!item.lastConnected().isUtc());

    Json written = item.toJson();
    QVERIFY(!written.contains("thumbnailBase64"));
    const QString time = toQString(written.at("lastConnected").get<std::string>());
    // A local time is written without a zone mark. A trailing Z would make the next read treat the
    // same digits as UTC and shift the instant.
    QVERIFY2(!time.endsWith(QLatin1Char('Z')) && !time.contains(QLatin1Char('+')), qPrintable(time));
    // The time differs on each run, so it is removed before the remaining keys are compared as
    // fixed text.
    written.erase("lastConnected");
    QCOMPARE(dumpJson(written),
        QStringLiteral(R"({"name":"Velmora","streamId":"s1","code":"c1","serverWs":"","serverHttp":"",)"
                       R"("connectionMethod":"cloud","childId":null,"childName":null,"deviceName":null})"));
}

void TestStreamHistoryItem::connectionMethods_data()
{
    // The stored column needs an explicit QByteArray in each row: Qt Test turns a bare literal
    // into a QString, which would not match this column's type. The method column relies on that
    // conversion.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("method");
    QTest::newRow("local") << QByteArray(R"({"connectionMethod":"local"})") << "local";
    QTest::newRow("direct") << QByteArray(R"({"connectionMethod":"direct"})") << "direct";
    QTest::newRow("custom") << QByteArray(R"({"connectionMethod":"custom"})") << "custom";
    // Anything but an exact match falls back to "cloud": neither case nor surrounding spaces are
    // forgiven.
    QTest::newRow("compared exactly") << QByteArray(R"({"connectionMethod":"LOCAL"})") << "cloud";
    QTest::newRow("not trimmed") << QByteArray(R"({"connectionMethod":" local"})") << "cloud";
    // A wrong type is tolerated for this key, whereas a number in name or streamId makes the whole
    // read throw.
    QTest::newRow("a number") << QByteArray(R"({"connectionMethod":7})") << "cloud";
    QTest::newRow("null") << QByteArray(R"({"connectionMethod":null})") << "cloud";
}

void TestStreamHistoryItem::connectionMethods()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, method);
    QCOMPARE(StreamHistoryItem::fromJson(parseJsonObject(stored)).connectionMethod(), method);
}

// An empty expected text means "now, as a local time".
void TestStreamHistoryItem::lastConnectedTimes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("written");
    QTest::newRow("local time kept") << QByteArray(R"({"lastConnected":"2026-03-04T05:06:07.5"})")
                                     << "2026-03-04T05:06:07.500";
    QTest::newRow("UTC time kept") << QByteArray(R"({"lastConnected":"2026-03-04T05:06:07Z"})")
                                   << "2026-03-04T05:06:07.000Z";
    // 07:06:07 at two hours ahead of UTC is 05:06:07 UTC. The offset itself is not kept, so it
    // cannot be written back.
    QTest::newRow("offset read as UTC") << QByteArray(R"({"lastConnected":"2026-03-04T07:06:07+02:00"})")
                                        << "2026-03-04T05:06:07.000Z";
    // Text that is not a time does not fail the read; compare the number in
    // wrongTypesFailTheRead_data, which does.
    QTest::newRow("unparsable") << QByteArray(R"({"lastConnected":"yesterday"})") << "";
    QTest::newRow("null") << QByteArray(R"({"lastConnected":null})") << "";
}

void TestStreamHistoryItem::lastConnectedTimes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, written);
    // Taken before the read so that it is a lower bound for the rows that fall back to the current
    // time.
    const Timestamp before = Timestamp::now();
    const StreamHistoryItem item = StreamHistoryItem::fromJson(parseJsonObject(stored));
    if (written.isEmpty()) {
        QVERIFY(item.lastConnected() >= before && item.lastConnected() <= Timestamp::now());
        QVERIFY(!item.lastConnected().isUtc());
    } else {
        // Comparing the written text checks the instant, the number of fraction digits and the
        // local or UTC kind in one go.
        QCOMPARE(item.lastConnected().toIsoString(), written);
    }
}

void TestStreamHistoryItem::wrongTypesFailTheRead_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("number name") << QByteArray(R"({"name":1})");
    QTest::newRow("number stream id") << QByteArray(R"({"streamId":2})");
    QTest::newRow("flag code") << QByteArray(R"({"code":false})");
    QTest::newRow("list address") << QByteArray(R"({"serverHttp":[]})");
    // Epoch seconds are not accepted as a time. Only text or null may stand here, and a number
    // throws instead of falling back to now.
    QTest::newRow("number time") << QByteArray(R"({"lastConnected":1700000000})");
    // Optional fields may be null or absent, but a value of another type is still an error.
    QTest::newRow("number child id") << QByteArray(R"({"childId":1})");
    QTest::newRow("object thumbnail") << QByteArray(R"({"thumbnailBase64":{}})");
}

void TestStreamHistoryItem::wrongTypesFailTheRead()
{
    QFETCH(QByteArray, stored);
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, StreamHistoryItem::fromJson(parseJsonObject(stored)));
}

void TestStreamHistoryItem::copyWithReplacesTheFourFields()
{
    const StreamHistoryItem item = populatedItem();
    // Fields left unset in the argument keep the item's own values, so an empty argument gives an
    // equal item.
    QCOMPARE(item.copyWith({}), item);
    const Timestamp later = itemTime("2026-05-01T10:00:00");
    // Designated initialisers must follow the declaration order of the struct. The order here
    // differs from that of Fields, so the two lists cannot be swapped freely.
    const StreamHistoryItem changed = item.copyWith({ .code = QStringLiteral("c2"),
        .lastConnected = later,
        .name = QStringLiteral("Kitchen"),
        .thumbnailBase64 = QStringLiteral("AAAA") });
    // Spells out the whole expected item, taking the seven other fields from the source, so that a
    // copy which loses one of them fails.
    StreamHistoryItem::Fields expected { .name = QStringLiteral("Kitchen"),
        .streamId = item.streamId(),
        .code = QStringLiteral("c2"),
        .serverWs = item.serverWs(),
        .serverHttp = item.serverHttp(),
        .lastConnected = later,
        .connectionMethod = item.connectionMethod(),
        .childId = item.childId(),
        .childName = item.childName(),
        .deviceName = item.deviceName(),
        .thumbnailBase64 = QStringLiteral("AAAA") };
    QCOMPARE(changed, StreamHistoryItem(expected));
    // Texts are stored as given, untrimmed.
    QCOMPARE(StreamHistoryItem::fromJson(json(R"({"streamId":" s1 "})")).streamId(), QStringLiteral(" s1 "));
}

QTEST_GUILESS_MAIN(TestStreamHistoryItem)
#include "tst_stream_history_item.moc"
