/*
 * Checks the JSON helpers that the models build on. The strict readers return a value, none for an
 * absent or null key, or throw JsonTypeError for a wrong type; textForm() and oneOf() are the
 * lenient counterparts, turning other types into text and unknown texts into a fallback. Further
 * checks cover rounding, the text written by dumpJson(), and the parser, which takes only an
 * object at the top in parseJsonObject() and limits nesting in tryParseJson().
 */
#include <limits>

#include <QtTest>

#include "models/json_support.h"

class TestJsonSupport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strictReaders_data();
    void strictReaders();
    void roundingHalfAwayFromZero_data();
    void roundingHalfAwayFromZero();
    void textForm_data();
    void textForm();
    void enumeratedTexts();
    void numberFormsStayApartInText();
    void parsingRequiresAnObject();
};

// One row per (reader, JSON value): the expected result as text, or "throws". Absent and null read as none.
void TestJsonSupport::strictReaders_data()
{
    // The reader column picks the JsonRead function by name, and results are compared as text so
    // that one table can serve readers of different return types.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bool true") << "bool" << QByteArray("true") << "true";
    QTest::newRow("bool null") << "bool" << QByteArray("null") << "none";
    QTest::newRow("bool from 1") << "bool" << QByteArray("1") << "throws";
    QTest::newRow("bool from text") << "bool" << QByteArray("\"true\"") << "throws";
    QTest::newRow("int 7") << "int" << QByteArray("7") << "7";
    // A real is accepted and rounded, halves away from zero: 2.5 gives 3, -2.5 gives -3 and 2.4999
    // gives 2. Digits in a text are not converted.
    QTest::newRow("int 2.5") << "int" << QByteArray("2.5") << "3";
    QTest::newRow("int -2.5") << "int" << QByteArray("-2.5") << "-3";
    QTest::newRow("int 2.4999") << "int" << QByteArray("2.4999") << "2";
    QTest::newRow("int from text") << "int" << QByteArray("\"8787\"") << "throws";
    QTest::newRow("int overflow") << "int" << QByteArray("1e300") << "throws";
    QTest::newRow("int infinite") << "int" << QByteArray("inf") << "throws";
    // This is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. It must throw
    // and not wrap round to -1.
    QTest::newRow("int beyond 64 bits") << "int" << QByteArray("18446744073709551615") << "throws";
    // 2^32 - 1 is too large for a signed 32-bit integer, so the result has to be wider than that.
    QTest::newRow("exact int 4294967295") << "exactInt" << QByteArray("4294967295") << "4294967295";
    QTest::newRow("exact int -3") << "exactInt" << QByteArray("-3") << "-3";
    // The exact reader goes by the stored form: 1.0 is refused although it is whole, where the
    // plain integer reader would round.
    QTest::newRow("exact int from 1.0") << "exactInt" << QByteArray("1.0") << "throws";
    QTest::newRow("exact int from 2.5") << "exactInt" << QByteArray("2.5") << "throws";
    QTest::newRow("exact int from text") << "exactInt" << QByteArray("\"1\"") << "throws";
    QTest::newRow("exact int beyond 64 bits") << "exactInt" << QByteArray("18446744073709551615") << "throws";
    // An integer is a valid real. It shows as "1" because the result is turned to text by
    // QVariant, not by dumpJson(), which would give 1.0.
    QTest::newRow("double 1") << "double" << QByteArray("1") << "1";
    QTest::newRow("double 0.5") << "double" << QByteArray("0.5") << "0.5";
    QTest::newRow("double infinite") << "double" << QByteArray("inf") << "throws";
    QTest::newRow("double nan") << "double" << QByteArray("nan") << "throws";
    QTest::newRow("double from bool") << "double" << QByteArray("false") << "throws";
    QTest::newRow("text") << "text" << QByteArray("\"hé\"") << "hé";
    QTest::newRow("text from number") << "text" << QByteArray("3") << "throws";
    QTest::newRow("text null") << "text" << QByteArray("null") << "none";
    QTest::newRow("object") << "object" << QByteArray("{\"a\":1}") << "{\"a\":1}";
    QTest::newRow("object from list") << "object" << QByteArray("[1]") << "throws";
    QTest::newRow("array") << "array" << QByteArray("[1,\"x\"]") << "[1,\"x\"]";
    QTest::newRow("array from object") << "array" << QByteArray("{}") << "throws";
}

void TestJsonSupport::strictReaders()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    // JSON text cannot hold non-finite numbers, but values made in code can.
    Json object = Json::object();
    // Any other cell is set in as the value of "k", so 2.5 becomes {"k":2.5}. That lets a cell
    // hold a bare value although the parser wants an object.
    if (value == "inf")
        object["k"] = std::numeric_limits<double>::infinity();
    else if (value == "nan")
        object["k"] = std::numeric_limits<double>::quiet_NaN();
    else
        object = parseJsonObject(QByteArray("{\"k\":") + value + "}");

    // Kept in a lambda so that the read happens inside the exception check further down and not
    // before it.
    auto read = [&]() -> QString {
        // Generic because the readers return optionals of different types; an empty one shows as
        // "none".
        auto show = [](const auto &v) -> QString {
            if (!v)
                return QStringLiteral("none");
            return QVariant::fromValue(*v).toString();
        };
        if (reader == QLatin1String("bool"))
            return show(JsonRead::boolean(object, "k"));
        if (reader == QLatin1String("int"))
            return show(JsonRead::integer(object, "k"));
        if (reader == QLatin1String("exactInt"))
            return show(JsonRead::exactInteger(object, "k"));
        if (reader == QLatin1String("double"))
            return show(JsonRead::number(object, "k"));
        if (reader == QLatin1String("text"))
            return show(JsonRead::text(object, "k"));
        // These two return a pointer, null for none, so they bypass show(). A reader name not
        // matched above ends up at the array reader, so a new reader needs its own branch before
        // this line.
        const Json *found = reader == QLatin1String("object") ? JsonRead::object(object, "k")
                                                                : JsonRead::array(object, "k");
        return found ? dumpJson(*found) : QStringLiteral("none");
    };

    if (expected == QLatin1String("throws")) {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, read());
    } else {
        QCOMPARE(read(), expected);
    }
    // An absent key is always none, never an error.
    const Json empty = Json::object();
    // textForm() has no rows in this table, so its absent case is checked here.
    QVERIFY(!JsonRead::textForm(empty, "k").has_value());
    QVERIFY(!JsonRead::boolean(empty, "k").has_value());
}

void TestJsonSupport::roundingHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");
    // Halves tell this rule from its neighbours: rounding to even would turn 2.5 into 2 and 0.5
    // into 0, and floor(x + 0.5) would turn -2.5 into -2 and -0.5 into 0.
    QTest::newRow("2.5") << 2.5 << qint64(3);
    QTest::newRow("-2.5") << -2.5 << qint64(-3);
    QTest::newRow("0.5") << 0.5 << qint64(1);
    QTest::newRow("-0.5") << -0.5 << qint64(-1);
    QTest::newRow("1.49") << 1.49 << qint64(1);
    QTest::newRow("29.6") << 29.6 << qint64(30);
}

void TestJsonSupport::roundingHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(::roundHalfAwayFromZero(value), expected);
}

void TestJsonSupport::textForm_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    // A text comes back without its quotes, other values as compact JSON: 2.0 keeps its decimal
    // and the space in the list is dropped.
    QTest::newRow("text") << QByteArray("\"high\"") << "high";
    QTest::newRow("int") << QByteArray("3") << "3";
    QTest::newRow("double") << QByteArray("2.0") << "2.0";
    QTest::newRow("bool") << QByteArray("true") << "true";
    QTest::newRow("list") << QByteArray("[1, \"a\"]") << "[1,\"a\"]";
}

void TestJsonSupport::textForm()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    const Json object = parseJsonObject(QByteArray("{\"k\":") + value + "}");
    QCOMPARE(JsonRead::textForm(object, "k"), std::optional<QString>(expected));
}

void TestJsonSupport::enumeratedTexts()
{
    const auto allowed = {"dataSaver", "balanced", "high"};
    // Only an exact match is returned. Neither case nor spaces are adjusted, so "High" and " high"
    // both give the fallback, as does no value.
    QCOMPARE(JsonRead::oneOf(QStringLiteral("high"), allowed, "balanced"), QStringLiteral("high"));
    QCOMPARE(JsonRead::oneOf(QStringLiteral("High"), allowed, "balanced"), QStringLiteral("balanced"));
    QCOMPARE(JsonRead::oneOf(QStringLiteral(" high"), allowed, "balanced"), QStringLiteral("balanced"));
    QCOMPARE(JsonRead::oneOf(std::nullopt, allowed, "balanced"), QStringLiteral("balanced"));
}

void TestJsonSupport::numberFormsStayApartInText()
{
    Json value = Json::object();
    value["zoom"] = 1.0;
    value["count"] = 1;
    value["b"] = 0.5;
    value["a"] = "x";
    // Keys come out in the order they were added, not sorted: "zoom" first and "a" last. The
    // written-form tests of the models depend on this.
    QCOMPARE(dumpJson(value), QStringLiteral("{\"zoom\":1.0,\"count\":1,\"b\":0.5,\"a\":\"x\"}"));
    const Json back = parseJsonObject(dumpJson(value));
    // The decimal in 1.0 is what keeps it a real after reading. Written as 1 it would return as an
    // integer, and the exact integer reader treats the two differently.
    QVERIFY(back["zoom"].is_number_float());
    QVERIFY(back["count"].is_number_integer());
}

void TestJsonSupport::parsingRequiresAnObject()
{
    // A wrong top-level type, a cut-off text and an empty text are reported by the same exception,
    // so callers need to catch only one.
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, parseJsonObject(QByteArray("[1]")));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, parseJsonObject(QByteArray("{\"a\":")));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, parseJsonObject(QByteArray("")));
    // Reading a key from something that is not an object is an error, not an absent key.
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::text(Json::array(), "k"));
    QVERIFY(!tryParseJson(QByteArray("NaN")).has_value());
    // Nesting from the network is bounded: a million brackets must neither crash nor be accepted.
    QVERIFY(!tryParseJson(QByteArray(1000000, '[') + QByteArray(1000000, ']')).has_value());
    // The limit is inclusive: kMaxJsonDepth levels parse, one more does not.
    QVERIFY(!tryParseJson(QByteArray(kMaxJsonDepth + 1, '[') + QByteArray(kMaxJsonDepth + 1, ']')).has_value());
    QVERIFY(tryParseJson(QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']')).has_value());
    // Brackets inside strings, after an escaped quote too, are text, not nesting.
    const QByteArray brackets(kMaxJsonDepth + 1, '[');
    QVERIFY(tryParseJson("[\"" + brackets + "\"]").has_value());
    // Both the key and the value contain an escaped quote. Taking it for the end of the string
    // would make the brackets after it count as nesting.
    QVERIFY(tryParseJson("{\"k\\\"\":\"\\\"" + brackets + "\"}").has_value());
    // The reverse case: the string holds one escaped backslash, so the quote after it does end the
    // string. The brackets that follow are real nesting, kMaxJsonDepth + 2 levels with the outer
    // list, and must be refused.
    QVERIFY(!tryParseJson("[\"\\\\\"," + brackets + QByteArray(kMaxJsonDepth + 1, ']') + "]").has_value());
}

QTEST_GUILESS_MAIN(TestJsonSupport)
#include "tst_json_support.moc"
