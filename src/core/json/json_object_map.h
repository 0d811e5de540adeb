#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace talevar::json {

// The object type of the decoded JSON tree: members in file order, found through a hash index
// once an object has more than a handful of keys, so a chapter's nodes or a large flag table
// decode and look up in linear time (nlohmann's ordered_map searches every earlier key). Keys
// are kept as written; iterators expose them mutable only because the tree needs movable
// members (a vector of pairs with const keys deep-copies every subtree when it grows), so
// never change a key through an iterator. Lookups take anything convertible to string_view.
template <class Key, class T, class IgnoredCompare = void, class IgnoredAllocator = void>
class JsonObjectMap {
public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<Key, T>;
    using Container = std::vector<value_type>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using reference = value_type&;
    using const_reference = const value_type&;
    // Transparent equality: nlohmann then looks keys up by const char* and string_view as well.
    using key_compare = std::equal_to<>;

    JsonObjectMap() = default;
    template <class It>
    JsonObjectMap(It first, It last) {
        insert(first, last);
    }
    JsonObjectMap(std::initializer_list<value_type> init) { insert(init.begin(), init.end()); }

    iterator begin() noexcept { return m_items.begin(); }
    iterator end() noexcept { return m_items.end(); }
    const_iterator begin() const noexcept { return m_items.begin(); }
    const_iterator end() const noexcept { return m_items.end(); }
    const_iterator cbegin() const noexcept { return m_items.cbegin(); }
    const_iterator cend() const noexcept { return m_items.cend(); }
    size_type size() const noexcept { return m_items.size(); }
    bool empty() const noexcept { return m_items.empty(); }
    size_type max_size() const noexcept { return std::min<size_type>(m_items.max_size(), UINT32_MAX - 1); }

    void clear() noexcept {
        m_items.clear();
        m_slots.clear();
    }

    // Appends the member unless the key exists; either way the iterator points at the key's member.
    template <class K>
    std::pair<iterator, bool> emplace(K&& key, T&& value) {
        const std::size_t found = position(std::string_view(key));
        if (found != npos)
            return {begin() + static_cast<difference_type>(found), false};
        m_items.emplace_back(Key(std::forward<K>(key)), std::move(value));
        indexLast();
        return {std::prev(end()), true};
    }

    template <class K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template <class K>
    const T& operator[](const K& key) const {
        return at(key);
    }

    template <class K>
    T& at(const K& key) {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("key not found");
        return it->second;
    }
    template <class K>
    const T& at(const K& key) const {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("key not found");
        return it->second;
    }

    template <class K>
    iterator find(const K& key) {
        const std::size_t found = position(std::string_view(key));
        return found == npos ? end() : begin() + static_cast<difference_type>(found);
    }
    template <class K>
    const_iterator find(const K& key) const {
        const std::size_t found = position(std::string_view(key));
        return found == npos ? end() : begin() + static_cast<difference_type>(found);
    }
    template <class K>
    size_type count(const K& key) const {
        return position(std::string_view(key)) == npos ? 0 : 1;
    }

    // Removal shifts the later members down and rebuilds the index: O(n), and rare.
    template <class K, class = std::enable_if_t<std::is_convertible_v<const K&, std::string_view>>>
    size_type erase(const K& key) {
        const std::size_t found = position(std::string_view(key));
        if (found == npos)
            return 0;
        erase(begin() + static_cast<difference_type>(found));
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator first, iterator last) {
        const difference_type offset = first - begin();
        m_items.erase(first, last);
        rebuildIndex();
        return begin() + offset;
    }

    std::pair<iterator, bool> insert(value_type&& value) { return emplace(std::move(value.first), std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, T(value.second)); }
    template <class It>
    void insert(It first, It last) {
        for (; first != last; ++first)
            emplace(first->first, T(first->second));
    }

    friend bool operator==(const JsonObjectMap& a, const JsonObjectMap& b) { return a.m_items == b.m_items; }
    friend auto operator<=>(const JsonObjectMap& a, const JsonObjectMap& b) { return a.m_items <=> b.m_items; }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // Small objects (most of a chapter's) are searched in place and carry no index at all.
    static constexpr std::size_t kLinearLimit = 8;

    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    std::size_t position(std::string_view key) const {
        if (m_slots.empty()) {
            for (std::size_t i = 0; i < m_items.size(); ++i)
                if (std::string_view(m_items[i].first) == key)
                    return i;
            return npos;
        }
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t entry = m_slots[slot];
            if (entry == 0)
                return npos;
            if (std::string_view(m_items[entry - 1].first) == key)
                return entry - 1;
        }
    }

    void place(std::size_t index) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = hashOf(m_items[index].first) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = static_cast<std::uint32_t>(index + 1);
    }

    // Keeps the table at most half full, so probes stay short.
    void indexLast() {
        if (m_items.size() <= kLinearLimit)
            return;
        if (m_slots.empty() || m_items.size() * 2 > m_slots.size())
            rebuildIndex();
        else
            place(m_items.size() - 1);
    }

    void rebuildIndex() {
        m_slots.clear();
        if (m_items.size() <= kLinearLimit)
            return;
        m_slots.assign(std::bit_ceil(m_items.size() * 4), 0);
        for (std::size_t i = 0; i < m_items.size(); ++i)
            place(i);
    }

    Container m_items;
    std::vector<std::uint32_t> m_slots; // empty: no index; else 0 = free, n = member n - 1
};

} // namespace talevar::json
