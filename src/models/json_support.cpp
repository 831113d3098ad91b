#include "models/json_support.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/json_text_reader.h"

namespace {

const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        throw JsonTypeError(QStringLiteral("expected a JSON object holding \"%1\"").arg(QLatin1String(key)));
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char *key, const char *expected, const Json &value)
{
    throw JsonTypeError(QStringLiteral("\"%1\" must be %2, not %3")
                            .arg(QLatin1String(key), QLatin1String(expected), QLatin1String(value.type_name())));
}

} // namespace

qint64 roundHalfAwayFromZero(double value)
{
    // 2^63 is exactly representable; anything at or beyond it does not fit a qint64.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(value))
        throw JsonTypeError(QStringLiteral("not a finite number"));
    const double rounded = std::round(value); // std::round rounds halves away from zero
    if (rounded >= kLimit || rounded < -kLimit)
        throw JsonTypeError(QStringLiteral("number out of range"));
    return static_cast<qint64>(rounded);
}

QString jsonToText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QString toQString(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string toStdString(const QString &text)
{
    return text.toStdString();
}

namespace {

// Whether the arrays and objects of JSON text nest more than `limit` deep (brackets inside strings do not count).
// A scan of the bytes before the parse: cheaper than a parser callback on every value, which matters for the
// thousands of records a store holds. For text that is not JSON the answer does not matter: the parse refuses it.
bool nestsDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character, a quote included, does not end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The texts of a key repeat from record to record (a child's name, a stream's id, a role): the last text read for
// each key is kept, and the same text read again shares its QString instead of allocating one more. Thousands of
// records are read at every start, and held as long as the app runs.
QString sharedText(const char *key, const std::string &utf8)
{
    constexpr std::size_t kLongestShared = 64;
    struct Slot
    {
        const char *key = nullptr;
        std::string utf8;
        QString text;
    };
    thread_local std::array<Slot, 32> slots;
    if (utf8.size() > kLongestShared)
        return QString::fromStdString(utf8);
    Slot &slot = slots[(reinterpret_cast<std::uintptr_t>(key) >> 3) % slots.size()];
    if (slot.key != key || slot.utf8 != utf8) {
        slot.key = key;
        slot.utf8 = utf8;
        slot.text = QString::fromStdString(utf8);
    }
    return slot.text;
}

} // namespace

std::optional<Json> tryParseJson(std::string_view utf8)
{
    // Text from the network may nest thousands of levels deep; building, printing or destroying such a value
    // recurses once per level and can overflow the stack. No record or message nests anywhere near the limit.
    if (nestsDeeperThan(utf8, kMaxJsonDepth))
        return std::nullopt;
    return readJsonText(utf8);
}

std::optional<Json> tryParseJson(const QByteArray &utf8)
{
    return tryParseJson(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

Json parseJsonObject(const QByteArray &utf8)
{
    return parseJsonObject(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

Json parseJsonObject(std::string_view utf8)
{
    std::optional<Json> value = tryParseJson(utf8);
    if (!value)
        throw JsonTypeError(QStringLiteral("text is not JSON"));
    if (!value->is_object())
        throw JsonTypeError(QStringLiteral("JSON is not an object"));
    return std::move(*value);
}

Json parseJsonObject(const QString &text)
{
    return parseJsonObject(text.toUtf8());
}

QString dumpJson(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

namespace JsonRead {

std::optional<bool> boolean(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongType(key, "a bool", *value);
    return value->get<bool>();
}

bool isTrue(const Json &object, const char *key)
{
    if (!object.is_object())
        return false;
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

std::optional<double> number(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        wrongType(key, "a number", *value);
    const double result = value->get<double>();
    if (!std::isfinite(result))
        throw JsonTypeError(QStringLiteral("\"%1\" is not a finite number").arg(QLatin1String(key)));
    return result;
}

std::optional<qint64> integer(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    // Unsigned first: is_number_integer() is also true for unsigned values, which get<qint64>() would wrap.
    if (value->is_number_unsigned())
        return roundHalfAwayFromZero(double(value->get<quint64>()));
    if (value->is_number_integer())
        return value->get<qint64>();
    if (!value->is_number_float())
        wrongType(key, "a number", *value);
    return roundHalfAwayFromZero(value->get<double>());
}

std::optional<qint64> exactInteger(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned() && value->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(value->get<quint64>());
    wrongType(key, "an integer", *value);
}

std::optional<QString> text(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text", *value);
    return sharedText(key, value->get_ref<const std::string &>());
}

std::optional<QString> textForm(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    return jsonToText(*value);
}

QString textFormOrEmpty(const Json &object, const char *key)
{
    return textForm(object, key).value_or(QString());
}

const Json *object(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (value && !value->is_object())
        wrongType(key, "an object", *value);
    return value;
}

const Json *array(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (value && !value->is_array())
        wrongType(key, "a list", *value);
    return value;
}

QString oneOf(const std::optional<QString> &value, std::initializer_list<const char *> allowed, const char *fallback)
{
    if (value) {
        for (const char *candidate : allowed) {
            if (*value == QLatin1String(candidate))
                return *value;
        }
    }
    return QString::fromLatin1(fallback);
}

} // namespace JsonRead
