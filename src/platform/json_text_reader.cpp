#include "platform/json_text_reader.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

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

namespace {

// Appends `text` as a JSON string the way nlohmann's serializer spells it: quote and backslash escaped, the short
// escapes for backspace, form feed, newline, return and tab, other control characters as \u00xx, the rest as it is.
void appendEscaped(std::string &out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            out.append("\\u00");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out.push_back('"');
}

} // namespace

// The items [begin, end) of a list of texts, each escaped, with a comma before each but the list's first.
std::string escapedItems(const ordered_json::array_t &items, std::size_t begin, std::size_t end, std::size_t bytes)
{
    std::string out;
    out.reserve(bytes + bytes / 8);
    for (std::size_t i = begin; i < end; ++i) {
        if (i != 0)
            out.push_back(',');
        appendEscaped(out, items[i].get_ref<const std::string &>());
    }
    return out;
}

std::optional<std::string> dumpTextList(const ordered_json &list)
{
    if (!list.is_array())
        return std::nullopt;
    const auto &items = list.get_ref<const ordered_json::array_t &>();
    std::size_t size = 2;
    for (const ordered_json &item : items) {
        if (!item.is_string())
            return std::nullopt;
        const std::string &text = item.get_ref<const std::string &>();
        if (!simdjson::validate_utf8(text.data(), text.size()))
            return std::nullopt;
        size += text.size() + 3;
    }
    // A list of megabytes (a store of thousands of records) is escaped in parts side by side: the write that waits
    // for it holds the window.
    constexpr std::size_t kPartBytes = 1 << 20;
    const std::size_t parts = std::clamp<std::size_t>(size / kPartBytes, 1, 4);
    std::vector<std::future<std::string>> later;
    std::size_t begin = 0;
    for (std::size_t part = 1; part < parts; ++part) {
        const std::size_t end = items.size() * part / parts;
        later.push_back(std::async(std::launch::async, escapedItems, std::cref(items), begin, end, size / parts));
        begin = end;
    }
    std::string last = escapedItems(items, begin, items.size(), size / parts);
    std::string out;
    out.reserve(size + size / 8);
    out.push_back('[');
    for (std::future<std::string> &part : later)
        out += part.get();
    out += last;
    out.push_back(']');
    return out;
}
