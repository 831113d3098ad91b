// The fast JSON reader must give nlohmann's answer for every text: the same values with the same number forms
// and key order, and a refusal where nlohmann refuses, with the fault nlohmann names.
#include <QTest>

#include <string>

#include "platform/json_text_reader.h"

using nlohmann::ordered_json;

namespace {

// nlohmann's own reading, in the form the test compares: the value's JSON text with its number forms.
QByteArray nlohmannAnswer(const std::string &text)
{
    const ordered_json value = ordered_json::parse(text.begin(), text.end(), nullptr, false);
    return value.is_discarded() ? QByteArray("refused") : QByteArray::fromStdString(value.dump());
}

QByteArray readerAnswer(const std::optional<ordered_json> &value)
{
    return value ? QByteArray::fromStdString(value->dump()) : QByteArray("refused");
}

// Every integer keeps nlohmann's form: unsigned without a minus sign, signed with one, float beyond 64 bits.
QByteArray numberForms(const ordered_json &value)
{
    if (value.is_array()) {
        QByteArray forms;
        for (const ordered_json &item : value)
            forms += numberForms(item);
        return forms;
    }
    if (value.is_number_unsigned())
        return "u";
    if (value.is_number_integer())
        return "i";
    if (value.is_number_float())
        return "f";
    return "-";
}

} // namespace

class TestJsonTextReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAsNlohmann_data();
    void answersAsNlohmann();
    void minusZeroIsZero();
    void readsInPlaceWithRoomAfterTheText();
    void textListIsWrittenAsNlohmannWritesIt_data();
    void textListIsWrittenAsNlohmannWritesIt();
};

void TestJsonTextReader::answersAsNlohmann_data()
{
    QTest::addColumn<QByteArray>("text");
    const char *const rows[][2] = {
        {"object in its key order", R"({"b":1,"a":{"d":[true,false,null],"c":"x"}})"},
        {"a repeated key", R"({"a":1,"b":2,"a":3})"},
        {"number forms", "[0,1,-1,1.0,-0.0,1e2,-2.5E-3,18446744073709551615,-9223372036854775808]"},
        {"integers beyond 64 bits", "[18446744073709551616,-9223372036854775809]"},
        {"a number beyond a double", "[1e400]"},
        {"escapes", R"(["\"\\\/\b\f\n\r\t","\u00e9\ud83d\ude00","\u0000"])"},
        {"a lone high surrogate", R"(["\ud800"])"},
        {"a lone low surrogate", R"(["\udc00"])"},
        {"a high surrogate with no low one", R"(["\ud800\u0041"])"},
        {"UTF-8 text", "[\"caf\xc3\xa9 \xf0\x9f\x98\x80\"]"},
        {"a byte that is no UTF-8", "[\"\xff\"]"},
        {"an overlong UTF-8 form", "[\"\xc0\x80\"]"},
        {"a UTF-8 surrogate", "[\"\xed\xa0\x80\"]"},
        {"a control character in a text", "[\"a\x01\"]"},
        {"a byte-order mark", "\xef\xbb\xbf{\"a\":1}"},
        {"whitespace around", " \t\r\n{\"a\" : [ 1 , 2 ] }\n "},
        {"a scalar", "true"},
        {"nothing", ""},
        {"only whitespace", "  "},
        {"trailing text", "{} x"},
        {"a trailing comma", "[1,]"},
        {"a leading zero", "[01]"},
        {"a bare word", "[nul]"},
        {"an unclosed text", "[\"abc]"},
        {"an unclosed object", "{\"a\":1"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QByteArray(row[1]);
    QTest::newRow("a NUL after the value") << QByteArray("{}\0x", 4);
    QTest::newRow("a NUL inside a text") << QByteArray("[\"a\0b\"]", 7);
}

void TestJsonTextReader::answersAsNlohmann()
{
    QFETCH(QByteArray, text);
    const std::string utf8 = text.toStdString();
    const std::optional<ordered_json> read = readJsonText(utf8);
    QCOMPARE(readerAnswer(read), nlohmannAnswer(utf8));
    if (read) {
        const ordered_json expected = ordered_json::parse(utf8.begin(), utf8.end(), nullptr, false);
        QCOMPARE(numberForms(*read), numberForms(expected));
    }
    // The fault is the one nlohmann's own reading raises (out_of_range for 1e400, else a parse error), found
    // without raising; none for a text that reads.
    std::string raised;
    try {
        (void)ordered_json::parse(utf8);
    } catch (const ordered_json::exception &error) {
        raised = error.what();
    }
    QCOMPARE(QByteArray::fromStdString(jsonTextFault(utf8)), QByteArray::fromStdString(raised));
}

// simdjson does not keep the sign of an integer zero: "-0" reads as the unsigned 0, which equals nlohmann's signed
// one, prints as it does and reads as the same number everywhere.
void TestJsonTextReader::minusZeroIsZero()
{
    const std::optional<ordered_json> read = readJsonText("[-0]");
    QVERIFY(read);
    QVERIFY(*read == ordered_json::parse("[-0]"));
    QCOMPARE(read->dump(), std::string("[0]"));
    QCOMPARE(read->at(0).get<qint64>(), 0);
}

// A text followed by the reader's padding is read where it is; one without is copied first. Both read alike, and
// a read never changes the bytes after the text.
void TestJsonTextReader::readsInPlaceWithRoomAfterTheText()
{
    const std::string text = R"({"values":{"list":["{\"id\":\"a1\"}","x"],"n":2}})";
    std::string buffer = text + std::string(kJsonTextPadding, '!');
    const std::optional<ordered_json> inPlace = readJsonText(std::string_view(buffer.data(), text.size()), buffer.size());
    const std::optional<ordered_json> copied = readJsonText(text);
    QVERIFY(inPlace && copied);
    QCOMPARE(inPlace->dump(), copied->dump());
    QCOMPARE(inPlace->dump(), nlohmannAnswer(text).toStdString());
    QCOMPARE(buffer.substr(text.size()), std::string(kJsonTextPadding, '!'));
}

void TestJsonTextReader::textListIsWrittenAsNlohmannWritesIt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("a record") << QByteArray(R"({"id":"t1","note":"say \"hi\"\n","path":"C:\\a"})");
    QTest::newRow("every control character") << QByteArray("\x01\x02\x07\x08\x09\x0a\x0b\x0c\x0d\x1b\x1f end");
    QTest::newRow("delete and beyond ASCII") << QByteArray("\x7f Zo\xc3\xab \xe2\x82\xac \xf0\x9f\x91\xb6");
    QTest::newRow("quote and backslash at the edges") << QByteArray("\"\\x\\\"");
}

// Byte for byte as dump() writes it, so that a file written either way reads and compares the same.
void TestJsonTextReader::textListIsWrittenAsNlohmannWritesIt()
{
    QFETCH(QByteArray, text);
    const nlohmann::ordered_json list = nlohmann::ordered_json::array({text.toStdString(), "second", text.toStdString()});
    QCOMPARE(QByteArray::fromStdString(dumpTextList(list).value_or("none")), QByteArray::fromStdString(list.dump()));
    QCOMPARE(dumpTextList(nlohmann::ordered_json::array()).value_or("none"), std::string("[]"));
    // Megabytes of them, written in parts side by side, come out as one list in their order.
    nlohmann::ordered_json many = nlohmann::ordered_json::array();
    for (int i = 0; i < 100000; ++i)
        many.push_back(text.toStdString() + std::to_string(i) + "\"x\"");
    QVERIFY(dumpTextList(many).value_or("none") == many.dump());
    // What dump() refuses, or a list of other than texts, is left to it.
    QVERIFY(!dumpTextList(nlohmann::ordered_json::array({std::string("\xc3(")})));
    QVERIFY(!dumpTextList(nlohmann::ordered_json::array({"a", 1})));
}

QTEST_GUILESS_MAIN(TestJsonTextReader)
#include "tst_json_text_reader.moc"
