/*
 * Wraps an unordered_map so that each stored pointer accounts for one reference on its object.
 * Copying and inserting retain, erasing and clearing release, and moving hands the references over
 * with no count changed. A release can run a destructor that comes back to this map, so the entry
 * is changed or taken out before its old value is released. Null values are refused on insertion,
 * which is why the other methods call through a value unchecked.
 */
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

// A map from keys to Ref pointers that holds a reference to each value.
template <class K, class V>
class Map {
public:
    using RefMap = std::unordered_map<K, V>;
    using iterator = typename RefMap::iterator;
    using const_iterator = typename RefMap::const_iterator;

    Map() = default;
    Map(const Map& other) : _data(other._data) { for (auto& kv : _data) kv.second->retain(); }
    Map(Map&& other) noexcept : _data(std::move(other._data)) {}
    ~Map() { clear(); }
    Map& operator=(const Map& other) {
        // The copy retains the new values before the old ones are released, when `copy` leaves the
        // scope, so objects held by both maps survive.
        if (this != &other) { Map copy(other); _data.swap(copy._data); }
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
        if (this != &other) { clear(); _data = std::move(other._data); }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }
    std::vector<K> keys() const {
        std::vector<K> result;
        for (auto& kv : _data) result.push_back(kv.first);
        return result;
    }
    std::vector<K> keys(V object) const {
        std::vector<K> result;
        // One object may sit under several keys; each such entry holds its own reference.
        for (auto& kv : _data) if (kv.second == object) result.push_back(kv.first);
        return result;
    }
    V at(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    const_iterator find(const K& key) const { return _data.find(key); }
    iterator find(const K& key) { return _data.find(key); }
    void insert(const K& key, V object) {
        if (!object) return;
        // Retained before the old value is released: inserting the same object again under its key
        // must not drop its count to zero.
        object->retain();
        auto it = _data.find(key);
        if (it != _data.end()) {
            V old = it->second;
            it->second = object;
            old->release();
        } else {
            _data.emplace(key, object);
        }
    }
    iterator erase(const_iterator position) {
        V obj = position->second;
        auto next = _data.erase(position);
        obj->release();
        return next;
    }
    size_t erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) return 0;
        V obj = it->second;
        _data.erase(it);
        obj->release();
        return 1;
    }
    void erase(const std::vector<K>& keys) { for (const auto& k : keys) erase(k); }
    void clear() {
        RefMap old;
        // Swapped out first, so a destructor run by the loop finds this map already empty.
        old.swap(_data);
        for (auto& kv : old) kv.second->release();
    }

private:
    RefMap _data;
};

} // namespace cocos2d
