#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

/**
 * Reads JSON text into nlohmann's ordered_json several times faster than nlohmann's own parser: the store's
 * document and its thousands of records are read at every start. simdjson parses and validates the text; its DOM
 * is then copied into an ordered_json. Text simdjson refuses (numbers beyond 64 bits, a leading byte-order mark)
 * goes to nlohmann's parser, so the answer is always nlohmann's: the same values with the same number forms, the
 * same key order, a repeated key holding its last value. One difference: "-0" reads as the unsigned 0 (nlohmann's
 * is signed), which compares, prints and converts as nlohmann's does.
 *
 * The text is not checked for depth: callers that take text from outside limit it first. Thread-safe.
 */
std::optional<nlohmann::ordered_json> readJsonText(std::string_view utf8);

/// Bytes past the end of a text that readJsonText may read (never change) to read the text in place.
constexpr std::size_t kJsonTextPadding = 64;

/// As readJsonText(utf8), for a text at the start of a buffer of `bufferSize` bytes: with kJsonTextPadding of them
/// past the text, the text is read in place instead of copied, which for a document megabytes long is most of the
/// memory the reading would touch.
std::optional<nlohmann::ordered_json> readJsonText(std::string_view utf8, std::size_t bufferSize);

/// The first fault nlohmann's parser finds in `utf8`: a syntax error, or a number beyond what a double holds (which
/// its reading raises as out_of_range, not as a parse error). Read without raising and without building a value, so
/// any text from anyone may be given; empty for text that parses. Depth is not checked.
std::string jsonTextFault(std::string_view utf8);

/// The JSON text that nlohmann's dump() gives for a list of texts (compact, non-ASCII as it is), several times
/// faster: the store writes lists of thousands of record texts. std::nullopt when `list` is not a list of texts or
/// a text is not valid UTF-8 (which dump() refuses).
std::optional<std::string> dumpTextList(const nlohmann::ordered_json &list);
