#include "platform/json_text_reader.h"

#include <cstdint>
#include <string>

#include <simdjson.h>

using nlohmann::ordered_json;

namespace {

// Texts up to this size share one parser per thread, which keeps its buffers; a longer one (the store's whole
// document) gets a parser of its own, so that no thread holds megabytes of buffers after one big read.
constexpr std::size_t kSharedParserLimit = 64 * 1024;

ordered_json toOrderedJson(simdjson::dom::element element)
{
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::ARRAY: {
        ordered_json array = ordered_json::array();
        simdjson::dom::array items;
        if (element.get_array().get(items) != simdjson::SUCCESS)
            return array;
        auto &values = array.get_ref<ordered_json::array_t &>();
        values.reserve(items.size());
        for (simdjson::dom::element item : items)
            values.push_back(toOrderedJson(item));
        return array;
    }
    case element_type::OBJECT: {
        ordered_json object = ordered_json::object();
        simdjson::dom::object members;
        if (element.get_object().get(members) != simdjson::SUCCESS)
            return object;
        // operator[]: a repeated key keeps its first place and its last value, as nlohmann's parser does.
        for (simdjson::dom::key_value_pair member : members)
            object[std::string(member.key)] = toOrderedJson(member.value);
        return object;
    }
    case element_type::INT64: {
        // nlohmann reads a number without a minus sign as unsigned.
        const std::int64_t value = element.get_int64().value_unsafe();
        return value >= 0 ? ordered_json(std::uint64_t(value)) : ordered_json(value);
    }
    case element_type::UINT64:
        return ordered_json(element.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return ordered_json(element.get_double().value_unsafe());
    case element_type::STRING:
        return ordered_json(std::string(element.get_string().value_unsafe()));
    case element_type::BOOL:
        return ordered_json(element.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
        break;
    }
    return ordered_json(nullptr);
}

static_assert(kJsonTextPadding >= simdjson::SIMDJSON_PADDING);

std::optional<ordered_json> readWith(simdjson::dom::parser &parser, std::string_view utf8, bool inPlace)
{
    simdjson::dom::element root;
    if (parser.parse(utf8.data(), utf8.size(), !inPlace).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return toOrderedJson(root);
}

// Reads JSON text for its first fault only: every value is passed over, so nothing is built or kept.
class FaultFinder final : public nlohmann::json_sax<ordered_json>
{
public:
    std::string fault;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t &) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error) override
    {
        fault = error.what();
        return false;
    }
};

} // namespace

std::string jsonTextFault(std::string_view utf8)
{
    FaultFinder finder;
    ordered_json::sax_parse(utf8.begin(), utf8.end(), &finder);
    return finder.fault;
}

std::optional<ordered_json> readJsonText(std::string_view utf8)
{
    return readJsonText(utf8, utf8.size());
}

std::optional<ordered_json> readJsonText(std::string_view utf8, std::size_t bufferSize)
{
    const bool inPlace = bufferSize >= utf8.size() + kJsonTextPadding;
    std::optional<ordered_json> value;
    if (utf8.size() <= kSharedParserLimit) {
        thread_local simdjson::dom::parser parser;
        value = readWith(parser, utf8, inPlace);
    } else {
        simdjson::dom::parser parser;
        value = readWith(parser, utf8, inPlace);
    }
    if (value)
        return value;
    ordered_json parsed = ordered_json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}
