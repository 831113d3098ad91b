#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "models/json_support.h"

/**
 * The JSON text a record was stored as. While the record is unchanged it is written back as that text, byte for
 * byte: members this version does not read, values it reads in another form than they were written (a time in a
 * zone gap, a number among paths) and the layout stay exactly as stored. A record that changes is written anew, and
 * the members of its stored object that this version does not read are carried over into the new text.
 *
 * Part of no record's value: two records compare equal whatever their stored texts.
 */
class StoredText
{
public:
    StoredText() = default;
    explicit StoredText(std::string_view text);

    /// Whether the record was read from a stored text (changed since or not).
    bool present() const { return bool(_text); }
    /// The stored text while the record is unchanged, else null.
    const std::string *unchanged() const { return _unchanged ? _text.get() : nullptr; }
    /// The same stored text for a changed copy of the record.
    StoredText changed() const;
    /// `fresh` followed by each member of the stored object that `known` does not name, as stored.
    Json withUnknownMembers(Json fresh, std::span<const std::string_view> known) const;

    bool operator==(const StoredText &) const { return true; }

private:
    std::shared_ptr<const std::string> _text;
    bool _unchanged = false;
};
