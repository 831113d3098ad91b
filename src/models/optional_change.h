#pragma once

#include <optional>

/// One field of a record's copyWith(): it takes the change's value only when the change gives one.
template <typename T> void applyChange(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}
