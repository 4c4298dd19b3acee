/*
 * Wraps a std::vector of reference-counted pointers so that each entry owns one reference, taken
 * when it enters and given back when it leaves. An object stored twice is therefore retained
 * twice. The methods that add or replace ignore null, so loops can call through entries unchecked.
 * Copying shares the objects, while moving and swapping transfer the references without touching
 * any count.
 */
#pragma once
#include <algorithm>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

// A vector of Ref pointers that holds a reference to each element.
template <class T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    // Reserves room only; the size stays zero.
    explicit Vector(ssize_t capacity) { _data.reserve(capacity); }
    // Goes through pushBack(), so null entries are skipped and the result may be shorter than the
    // list.
    Vector(std::initializer_list<T> list) { for (T obj : list) pushBack(obj); }
    // The pointers are copied first, then each gains a reference for this vector.
    Vector(const Vector& other) : _data(other._data) { addRefForAll(); }
    // The references travel with the pointers, and the emptied source has nothing left to release.
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) {}
    ~Vector() { clear(); }
    Vector& operator=(const Vector& other) {
        if (this != &other) {
            // The new references are taken before the old ones are dropped, so an object held by
            // both vectors never falls to zero in between.
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            // Gives back this vector's own references, which the plain move below would lose.
            clear();
            _data = std::move(other._data);
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    void reserve(ssize_t n) { _data.reserve(n); }
    ssize_t capacity() const { return _data.capacity(); }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }
    ssize_t max_size() const { return _data.max_size(); }

    // Compares pointers, returns the first match, and gives -1 when the object is absent.
    ssize_t getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    // Unchecked: the index must be from 0 to size() - 1. The caller gets no reference of its own
    // and must retain the object to keep it past removal.
    T at(ssize_t index) const { return _data[index]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    bool contains(T object) const { return find(object) != _data.end(); }
    // True only for the same pointers in the same order.
    bool equals(const Vector& other) const { return _data == other._data; }

    void pushBack(T object) {
        if (!object) return;
        // Stored before it is retained, so a failed allocation leaves no extra reference behind.
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other) {
        std::vector<T> items = other._data;   // other may be this vector
        for (T obj : items) pushBack(obj);
    }
    void insert(ssize_t index, T object) {
        // The index may equal size(), which appends.
        if (!object) return;
        _data.insert(_data.begin() + index, object);
        object->retain();
    }
    void popBack() {
        if (_data.empty()) return;
        // Saved first, because the entry is gone by the time its reference is given back.
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Removes the first match, or every match with removeAll, giving back one reference per
    // removed entry. An absent object changes nothing.
    void eraseObject(T object, bool removeAll = false) {
        if (removeAll) {
            for (auto it = _data.begin(); it != _data.end();) {
                if (*it == object) { it = _data.erase(it); object->release(); }
                else ++it;
            }
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end()) { _data.erase(it); object->release(); }
        }
    }
    iterator erase(iterator position) {
        // Read before the erase, which invalidates position. The release comes last because it may
        // destroy the object.
        T obj = *position;
        auto next = _data.erase(position);
        obj->release();
        return next;
    }
    iterator erase(iterator first, iterator last) {
        for (auto it = first; it != last; ++it) (*it)->release();
        return _data.erase(first, last);
    }
    iterator erase(ssize_t index) { return erase(_data.begin() + index); }
    void clear() {
        // The entries are moved aside first, so a destructor run by a release sees an empty vector
        // and cannot disturb the loop.
        std::vector<T> old;
        old.swap(_data);
        for (T obj : old) obj->release();
    }
    // Swaps the first match of each object and does nothing if either is missing.
    void swap(T a, T b) {
        auto ia = getIndex(a), ib = getIndex(b);
        if (ia >= 0 && ib >= 0) std::swap(_data[ia], _data[ib]);
    }
    void swap(ssize_t a, ssize_t b) { std::swap(_data[a], _data[b]); }
    void swap(Vector& other) { _data.swap(other._data); }
    void replace(ssize_t index, T object) {
        if (!object) return;
        // Retained before the old entry is released, so replacing an object by itself goes from 1
        // to 2 and back to 1 instead of destroying it.
        object->retain();
        _data[index]->release();
        _data[index] = object;
    }
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    void shrinkToFit() { _data.shrink_to_fit(); }

    // Direct access for the engine's own sorting; keeps the references as they are.
    std::vector<T>& rawData() { return _data; }
    const std::vector<T>& rawData() const { return _data; }

private:
    void addRefForAll() { for (T obj : _data) obj->retain(); }
    // One reference is owned per entry. Code using rawData() may reorder entries, but adding or
    // dropping one there would upset the counts.
    std::vector<T> _data;
};

} // namespace cocos2d
