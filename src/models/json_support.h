#pragma once

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

/// Ordered JSON keeps key order and keeps 1 and 1.0 apart; every record, stored value and wire message uses it.
using Json = nlohmann::ordered_json;

/**
 * A JSON value of the wrong type where a record reads a key strictly, text that is not JSON, or JSON that is not
 * the object a reader requires. It ends the whole read of the record; the caller decides what follows.
 */
class JsonTypeError : public std::runtime_error
{
public:
    explicit JsonTypeError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

/// Rounds half away from zero (2.5 -> 3, -2.5 -> -3). Raises JsonTypeError for non-finite or out-of-range values.
qint64 roundHalfAwayFromZero(double value);

/// The text form of any JSON value: a string as it is, a number or bool as its JSON text, null as "null",
/// arrays and objects as compact JSON.
QString jsonToText(const Json &value);

QString toQString(const std::string &text);
std::string toStdString(const QString &text);

/// Parses UTF-8 JSON text that must hold an object (at most kMaxJsonDepth deep); raises JsonTypeError otherwise.
Json parseJsonObject(const QByteArray &utf8);
Json parseJsonObject(const QString &text);
Json parseJsonObject(std::string_view utf8);

/// Deeper JSON is refused by the parsers below.
constexpr int kMaxJsonDepth = 64;

/// std::nullopt for text that is not JSON, or nested deeper than kMaxJsonDepth (never raises).
std::optional<Json> tryParseJson(const QByteArray &utf8);
std::optional<Json> tryParseJson(std::string_view utf8);

/// Compact JSON text in key order (the form records are stored and sent in).
QString dumpJson(const Json &value);

/**
 * Strict readers of one key of a JSON object. A key that is absent or null reads as std::nullopt (nullptr for
 * objects and arrays); a key that holds another JSON type raises JsonTypeError naming the key.
 * `object` must be a JSON object, else JsonTypeError.
 */
namespace JsonRead {

std::optional<bool> boolean(const Json &object, const char *key);
/// A JSON number (integer or not), rounded half away from zero.
std::optional<qint64> integer(const Json &object, const char *key);
/// A JSON integer only (written without fraction or exponent); any other number, 1.0 included, raises.
std::optional<qint64> exactInteger(const Json &object, const char *key);
/// A finite JSON number.
std::optional<double> number(const Json &object, const char *key);
std::optional<QString> text(const Json &object, const char *key);
/// Any JSON value turned into its text (see jsonToText); absent or null reads as std::nullopt. Never raises on
/// the value's type.
std::optional<QString> textForm(const Json &object, const char *key);
/// textForm(), with an absent or null value read as an empty text.
QString textFormOrEmpty(const Json &object, const char *key);
const Json *object(const Json &object, const char *key);
const Json *array(const Json &object, const char *key);

/// Only a JSON true counts: a key that is absent or holds any other value or type reads false. Never raises, for
/// flags a peer may send in any form.
bool isTrue(const Json &object, const char *key);

/// `value` when it is exactly (case-sensitive) one of `allowed`, else `fallback`.
QString oneOf(const std::optional<QString> &value, std::initializer_list<const char *> allowed,
              const char *fallback);

} // namespace JsonRead
