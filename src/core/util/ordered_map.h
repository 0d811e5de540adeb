/*
 * Holds the pairs in a vector, which gives the order, and a hash from each key to its position in
 * that vector, which gives the lookup. The two must agree: for every key k,
 * m_items[m_index[k]].first is k. insert(), remove() and clear() therefore change both together,
 * while iteration, keys() and comparison use the vector alone.
 */
#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace talevar {

// Map that keeps insertion order (file order for content) with constant-time lookup.
// Replacing the value of an existing key keeps that key's position; removal is O(n).
template <typename K, typename V>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = typename std::vector<value_type>::iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items) {
        // A repeated key keeps its first place and takes its last value: {a:1, b:2, a:3} becomes
        // a:3, b:2.
        for (const auto& [k, v] : items)
            insert(k, v);
    }

    // Inserts at the end, or replaces in place when the key exists.
    void insert(const K& key, V value) {
        auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            m_items[*it].second = std::move(value);
            return;
        }
        // The size before the append is the position the new pair is about to get.
        m_index.insert(key, m_items.size());
        m_items.emplace_back(key, std::move(value));
    }

    bool remove(const K& key) {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return false;
        const std::size_t pos = *it;
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(pos));
        m_index.erase(it);
        // Close the gap in the stored positions: removing b from a, b, c moves c from 2 to 1.
        for (auto& idx : m_index)
            if (idx > pos)
                --idx;
        return true;
    }

    bool contains(const K& key) const { return m_index.contains(key); }
    const V* find(const K& key) const {
        // The pointer lasts until a new key is inserted or one is removed, since the vector may
        // then move its pairs.
        auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_items[*it].second;
    }
    V* find(const K& key) {
        auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_items[*it].second;
    }
    // The value under key, or a default-constructed one.
    V value(const K& key, const V& fallback = V()) const {
        const V* v = find(key);
        return v ? *v : fallback;
    }

    std::size_t size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.empty(); }
    bool empty() const { return m_items.empty(); }
    void clear() {
        m_items.clear();
        m_index.clear();
    }

    const value_type& at(std::size_t pos) const { return m_items.at(pos); }
    std::vector<K> keys() const {
        std::vector<K> out;
        out.reserve(m_items.size());
        for (const auto& item : m_items)
            out.push_back(item.first);
        return out;
    }

    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    // Values may be changed through these iterators, but not keys: m_index would still hold the
    // old one.
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }

    // Order counts: the same pairs in another order compare unequal.
    bool operator==(const OrderedMap& other) const { return m_items == other.m_items; }

private:
    std::vector<value_type> m_items;
    QHash<K, std::size_t> m_index;
};

} // namespace talevar
