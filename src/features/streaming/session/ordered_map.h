#pragma once

#include <algorithm>
#include <utility>
#include <vector>

/**
 * A small map that keeps its entries in the order they were first inserted; assigning to an existing key keeps
 * its place. The camera's viewer maps are read in that order (status details, removal order, who is heard), and
 * they hold a handful of entries, so a linear search is the simplest fit.
 */
template <typename Key, typename Value> class OrderedMap
{
public:
    using Entry = std::pair<Key, Value>;

    bool contains(const Key &key) const { return find(key) != _entries.end(); }
    bool isEmpty() const { return _entries.empty(); }
    int size() const { return int(_entries.size()); }

    /// The value of `key`, or nullptr.
    const Value *value(const Key &key) const
    {
        auto it = find(key);
        return it == _entries.end() ? nullptr : &it->second;
    }
    Value *value(const Key &key)
    {
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry &e) { return e.first == key; });
        return it == _entries.end() ? nullptr : &it->second;
    }

    void insert(const Key &key, Value value)
    {
        if (Value *existing = this->value(key))
            *existing = std::move(value);
        else
            _entries.emplace_back(key, std::move(value));
    }

    /// Removes and returns whether the key was there.
    bool remove(const Key &key)
    {
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry &e) { return e.first == key; });
        if (it == _entries.end())
            return false;
        _entries.erase(it);
        return true;
    }

    void clear() { _entries.clear(); }

    std::vector<Key> keys() const
    {
        std::vector<Key> list;
        list.reserve(_entries.size());
        for (const Entry &entry : _entries)
            list.push_back(entry.first);
        return list;
    }

    std::vector<Value> values() const
    {
        std::vector<Value> list;
        list.reserve(_entries.size());
        for (const Entry &entry : _entries)
            list.push_back(entry.second);
        return list;
    }

    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    auto find(const Key &key) const
    {
        return std::find_if(_entries.begin(), _entries.end(), [&](const Entry &e) { return e.first == key; });
    }

    std::vector<Entry> _entries;
};
