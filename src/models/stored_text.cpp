/*
 * Keeps a record's original JSON text, shared between copies, and merges its unread members into a
 * rewritten record.
 */
#include "models/stored_text.h"

#include <algorithm>

StoredText::StoredText(std::string_view text)
    : _text(std::make_shared<const std::string>(text))
    , _unchanged(true)
{
}

StoredText StoredText::changed() const
{
    StoredText copy = *this;
    copy._unchanged = false;
    return copy;
}

Json StoredText::withUnknownMembers(Json fresh, std::span<const std::string_view> known) const
{
    if (!_text || !fresh.is_object())
        return fresh;
    const std::optional<Json> stored = tryParseJson(std::string_view(*_text));
    if (!stored || !stored->is_object())
        return fresh;
    for (const auto &member : stored->items()) {
        const std::string &name = member.key();
        // A known name missing from `fresh` was dropped on purpose and stays out; a name already
        // in `fresh` keeps its new value.
        if (std::find(known.begin(), known.end(), std::string_view(name)) == known.end() && !fresh.contains(name))
            fresh[name] = member.value();
    }
    return fresh;
}
